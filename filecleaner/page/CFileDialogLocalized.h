#pragma once
// The open-file dialog of the file cleaner's exclusion list, its buttons and labels in
// the program's language.

#include "CFileDialog.h"

class AsLanguage_Manager;

class CFileDialogLocalized : public CFileDialog {
public:
    CFileDialogLocalized(AsLanguage_Manager *language, bool openFileDialog, const wchar_t *defaultExtension,
                         const wchar_t *fileName, DWORD flags, const wchar_t *filter, CWnd *parent = nullptr);
    BOOL OnInitDialog() override;

private:
    AsLanguage_Manager *language;
};
