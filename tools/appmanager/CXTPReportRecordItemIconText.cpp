/*
 * Draws a name cell in two parts, the text cut with an ellipsis where it is too long and, if there
 * is one, the icon at the left edge.
 */
#include "CXTPReportRecordItemIconText.h"
#include "CDC.h"

void CXTPReportRecordItemIconText::OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args,
                                                 XTP_REPORTRECORDITEM_METRICS *metrics)
{
    CRect text = args->rcItem;
    // The icon is 16 wide, which leaves 4 pixels before the text.
    text.left += 20;
    args->pDC->DrawText(metrics->strText, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (icon)
        DrawIconEx(args->pDC->GetSafeHdc(), args->rcItem.left, args->rcItem.top + 2, icon, 16, 16, 0, nullptr,
                   DI_NORMAL | DI_NOMIRROR);
}
