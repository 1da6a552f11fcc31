#include "ExportUiTexts.h"

#include "ALang_Entry.h"
#include "Workbook.h"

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

bool ExportUiTexts(const char *file_name)
{
    YExcel::Workbook workbook;
    Fill(workbook);
    return workbook.Save(file_name);
}

bool ExportUiTexts(const wchar_t *file_name)
{
    YExcel::Workbook workbook;
    Fill(workbook);
    return workbook.Save(file_name);
}
