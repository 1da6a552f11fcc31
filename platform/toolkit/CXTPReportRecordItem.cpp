/*
 * Holds a cell's state and turns it into what is drawn. GetItemMetrics first puts the item's
 * colours, font and caption into the metrics, then OnDrawCaption draws from them. State is guarded
 * by the lock shared by all reports.
 */
#include "CXTPReportRecordItem.h"

#include "CXTPReportControl.h"
#include "CXTPReportRecord.h"

#include <mutex>

namespace {
typedef std::lock_guard<std::recursive_mutex> Guard;
}

CString CXTPReportRecordItem::GetCaption(CXTPReportColumn *)
{
    return CString();
}

// Colours and font are written only where the item overrides them, so the caller must fill in
// defaults first. With null args the bold font is skipped and GetCaption gets a null column.
void CXTPReportRecordItem::GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics)
{
    Guard guard(CXTPReportControl::Model_Lock());
    if (m_textColour != XTP_REPORT_COLOR_DEFAULT)
        metrics->clrForeground = m_textColour;
    if (m_backColour != XTP_REPORT_COLOR_DEFAULT)
        metrics->clrBackground = m_backColour;
    if (m_bold && args && args->pControl)
        metrics->pFont = args->pControl->GetPaintManager()->GetBoldFont();
    // Runs with the lock held; as it is recursive, a caption may be built from the locked getters.
    metrics->strText = GetCaption(args ? args->pColumn : nullptr);
}

void CXTPReportRecordItem::OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics)
{
    CRect text = args->rcItem;
    text.DeflateRect(2, 0);
    // DT_NOPREFIX makes an ampersand in the text appear as itself.
    UINT format = static_cast<UINT>(args->nTextAlign) | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (metrics->strText.Find(L'\n') >= 0) {
        // one line of the text per line of the row, below the margin a single line has
        // (the paint manager's row is the font's height and 6)
        text.top += 3;
        format |= DT_TOP;
    } else {
        // DrawText honours DT_VCENTER only together with DT_SINGLELINE, hence the separate branch
        // for text with line breaks.
        format |= DT_VCENTER | DT_SINGLELINE;
    }
    args->pDC->DrawText(metrics->strText, &text, format);
}

bool CXTPReportRecordItem::OnLButtonDown(XTP_REPORTRECORDITEM_CLICKARGS *)
{
    return false;
}

bool CXTPReportRecordItem::OnLButtonUp(XTP_REPORTRECORDITEM_CLICKARGS *)
{
    return false;
}

void CXTPReportRecordItem::HasCheckbox(bool hasCheckbox)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_hasCheckbox = hasCheckbox;
}

bool CXTPReportRecordItem::GetHasCheckbox() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_hasCheckbox;
}

// Only stores the state; no repaint or notification starts here.
void CXTPReportRecordItem::SetChecked(bool checked)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_checked = checked;
}

bool CXTPReportRecordItem::IsChecked() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_checked;
}

void CXTPReportRecordItem::SetItemData(DWORD_PTR data)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_data = data;
}

DWORD_PTR CXTPReportRecordItem::GetItemData() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_data;
}

void CXTPReportRecordItem::SetBold(bool bold)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_bold = bold;
}

bool CXTPReportRecordItem::IsBold() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_bold;
}

// Passing XTP_REPORT_COLOR_DEFAULT removes the override, and GetItemMetrics then leaves the
// caller's colour alone.
void CXTPReportRecordItem::SetTextColor(COLORREF colour)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_textColour = colour;
}

COLORREF CXTPReportRecordItem::GetTextColor() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_textColour;
}

void CXTPReportRecordItem::SetBackgroundColor(COLORREF colour)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_backColour = colour;
}

COLORREF CXTPReportRecordItem::GetBackgroundColor() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_backColour;
}

// Searches the owning record for this item, so the third item added gives 2. An item not yet added
// to a record gives -1.
int CXTPReportRecordItem::GetIndex() const
{
    // Held over the whole loop so that the list cannot change between the count and the reads; the
    // nested calls lock again.
    Guard guard(CXTPReportControl::Model_Lock());
    if (!m_record)
        return -1;
    for (int index = 0; index < m_record->GetItemCount(); ++index) {
        if (m_record->GetItem(index) == this)
            return index;
    }
    return -1;
}
