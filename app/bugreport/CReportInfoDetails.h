#pragma once
// Shows a bug report's debug data, read-only, in a rich edit.

#include "CDialog.h"

#include <string>

class CReportInfoDetails : public CDialog {
public:
    explicit CReportInfoDetails(CWnd *parent = nullptr);

    void Set_Text(const std::wstring &text) { shown_text = text; }
    // the window's caption; empty: the template's
    void Set_Caption(const std::wstring &text) { caption = text; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}

private:
    std::wstring shown_text;
    std::wstring caption;
};
