#pragma once
// The modal dialog in which the user types a new file extension and its description for
// the file cleaner's list of masks. Its texts are the template's; it follows no language.

#include "CDialog.h"

class CAddExtention : public CDialog {
public:
    explicit CAddExtention(CWnd *parent = nullptr);

    CString m_extension;
    CString m_description;

protected:
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL OnInitDialog() override;
};
