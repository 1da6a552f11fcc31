#include "ExportUiTexts.h"

#include "ALang_Entry.h"
#include "Workbook.h"
#include "Kernel_Handle.h"
#include "Private_Temp_Folder.h"
#include "Protected_Folder.h"
#include "Written_File.h"

#include <windows.h>
#include <string>
#include <vector>

namespace {
// Sheet1 of the workbook: row 0 the headers, row n the id of table entry n and its texts.
void Fill(YExcel::Workbook &workbook)
{
    // the column order translators know, not the order of the language ids
    struct Column {
        const wchar_t *header;
        const ALang_Entry *table;
    };
    const Column columns[] = {
        {L"English", Lang_English}, {L"German", Lang_German},   {L"French", Lang_French},
        {L"Italian", Lang_Italian}, {L"Spanish", Lang_Spanish},
    };

    workbook.New(2);
    YExcel::Worksheet *sheet = workbook.Get_Worksheet(L"Sheet1");
    if (sheet) {
        sheet->Set_Text(0, 0, L"ID");
        for (int c = 0; c < 5; ++c)
            sheet->Set_Text(0, c + 1, columns[c].header);
        // entry 1 up to and including the first closing entry, so the last row is id 0
        for (int n = 1; n < Lang_Table_Size; ++n) {
            sheet->Set_Integer(n, 0, Lang_English[n].id);
            for (int c = 0; c < 5; ++c)
                sheet->Set_Text(n, c + 1, columns[c].table[n].text);
            if (!Lang_English[n].text)
                break;
        }
    }
}
}

namespace {
// the workbook's bytes as the compound file writer leaves them, made in a folder only
// administrators write and read back from there
bool Workbook_Bytes(std::string &bytes)
{
    YExcel::Workbook workbook;
    Fill(workbook);
    std::wstring folder;
    if (!Make_Protected_Folder(folder))
        return false;
    const std::wstring made = folder + L"\\texts.xls";
    bool read = workbook.Save(made.c_str());
    if (read) {
        Kernel_Handle file(Protected_Folder::Open_Held_File(made));
        LARGE_INTEGER size = {};
        read = file && GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30);
        if (read) {
            bytes.resize(static_cast<size_t>(size.QuadPart));
            DWORD got = 0;
            read = ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                   got == bytes.size();
        }
    }
    Remove_Protected_Folder(folder);
    return read;
}

// only a new file, never one that is there nor a link: the program runs elevated, and
// whoever starts it chooses the name
bool Write_New(const std::wstring &path)
{
    std::string bytes;
    if (path.empty() || !Workbook_Bytes(bytes))
        return false;
    HANDLE file = Written_File::Create_New(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (!Written_File::Write(file, bytes.data(), bytes.size()) || !FlushFileBuffers(file)) {
        Written_File::Discard(file);
        return false;
    }
    CloseHandle(file);
    return true;
}
}

bool ExportUiTexts(const char *file_name)
{
    std::wstring wide;
    return YExcel::Workbook::Wide_Name(file_name, wide) && Write_New(wide);
}

bool ExportUiTexts(const wchar_t *file_name)
{
    return file_name && Write_New(file_name);
}
