#pragma once
// The programs report's "Uninstall" link: an underlined caption that, pressed and released on
// it, asks the report's page to start the uninstaller of its program (WM_APP_UNINSTALL_CHOSEN).

#include <windows.h>
#include <string>
#include "CXTPReportRecordItem.h"

class AUninstall_Entry;

class CXTPReportRecordItemCustomButton : public CXTPReportRecordItem {
public:
    // target: owned by the program list
    CXTPReportRecordItemCustomButton(const wchar_t *caption, AUninstall_Entry *target);
    ~CXTPReportRecordItemCustomButton() override;

    CString GetCaption(CXTPReportColumn *column) override;
    void OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics) override;
    bool OnLButtonDown(XTP_REPORTRECORDITEM_CLICKARGS *args) override;
    bool OnLButtonUp(XTP_REPORTRECORDITEM_CLICKARGS *args) override;

    AUninstall_Entry *Get_Target() const { return target; }

private:
    std::wstring caption;
    bool pressed = false;
    AUninstall_Entry *target;
    HFONT underline_font = nullptr;
    COLORREF text_colour = RGB(57, 102, 144);
};
