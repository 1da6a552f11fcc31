#pragma once
// The "-export" of the UI text tables to an Excel 97 workbook for translators: sheet
// "Sheet1", row 0 the headers, row n the id of table entry n and its five texts. Only a new
// file is written, never one that is there nor through a link; a relative name is refused.

// The file name in the system's ANSI code page. False when the workbook was not saved.
bool ExportUiTexts(const char *file_name);
// The file name as Windows names files, any character included.
bool ExportUiTexts(const wchar_t *file_name);
