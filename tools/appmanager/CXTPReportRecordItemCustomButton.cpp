/*
 * Draws an underlined caption in a report cell and turns a press and release into a message to the
 * report's parent window. OnLButtonDown sets a flag and a darker colour; OnLButtonUp restores the
 * colour, posts the entry's address if the flag is set, and clears it. The entry is only pointed
 * at, while the font belongs to the item.
 */
#include "CXTPReportRecordItemCustomButton.h"
#include "App_Manager_Messages.h"
#include "AUninstall_Entry.h"
#include "CDC.h"
#include "CXTPReportControl.h"

CXTPReportRecordItemCustomButton::CXTPReportRecordItemCustomButton(const wchar_t *caption, AUninstall_Entry *target)
    : caption(caption ? caption : L""), target(target)
{
    // The stock font is shared and cannot be altered, so an underlined copy is made, which the
    // destructor deletes.
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfUnderline = TRUE;
    underline_font = CreateFontIndirectW(&face);
}

CXTPReportRecordItemCustomButton::~CXTPReportRecordItemCustomButton()
{
    if (underline_font)
        DeleteObject(underline_font);
}

CString CXTPReportRecordItemCustomButton::GetCaption(CXTPReportColumn *)
{
    return CString(caption.c_str());
}

void CXTPReportRecordItemCustomButton::OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args,
                                                     XTP_REPORTRECORDITEM_METRICS *metrics)
{
    HDC dc = args->pDC->GetSafeHdc();
    // The previous colour and font are put back afterwards, because other cells draw on the same
    // device context.
    COLORREF old_colour = ::SetTextColor(dc, text_colour);
    HGDIOBJ old_font = SelectObject(dc, underline_font);
    RECT cell = args->rcItem;
    cell.top += 5;
    DrawTextW(dc, metrics->strText, -1, &cell, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old_font);
    ::SetTextColor(dc, old_colour);
}

bool CXTPReportRecordItemCustomButton::OnLButtonDown(XTP_REPORTRECORDITEM_CLICKARGS *)
{
    pressed = true;
    text_colour = RGB(60, 71, 109);
    return true;
}

bool CXTPReportRecordItemCustomButton::OnLButtonUp(XTP_REPORTRECORDITEM_CLICKARGS *args)
{
    text_colour = RGB(57, 102, 144);
    // the page decides; one uninstaller per program at a time
    if (pressed && target && !target->Is_Uninstall_Running() && args && args->pControl && args->pControl->m_hWnd)
        ::PostMessageW(::GetParent(args->pControl->m_hWnd), WM_APP_UNINSTALL_CHOSEN, 0,
                       reinterpret_cast<LPARAM>(target));
    pressed = false;
    return true;
}
