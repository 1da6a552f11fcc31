#include "ExportUiTexts.h"

#include "ALang_Entry.h"
#include "Workbook.h"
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
// only a new file, never one that is there nor a link: the program runs elevated, and
// whoever starts it chooses the name
bool Write_New(const std::wstring &path)
{
    YExcel::Workbook workbook;
    Fill(workbook);
    std::vector<uint8_t> bytes;
    if (path.empty() || !workbook.Build_File(bytes))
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
    if (!file_name || !*file_name)
        return false;
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, file_name, -1, nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, file_name, -1, &wide[0], length) != length)
        return false;
    wide.resize(static_cast<size_t>(length - 1));
    return Write_New(wide);
}

bool ExportUiTexts(const wchar_t *file_name)
{
    return file_name && Write_New(file_name);
}
