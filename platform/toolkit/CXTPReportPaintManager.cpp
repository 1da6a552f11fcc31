/*
 * Supplies the report's colours, its text font with a bold twin, and a row height derived from
 * them.
 */
#include "CXTPReportPaintManager.h"

CXTPReportPaintManager::CXTPReportPaintManager()
    : m_clrWindow(::GetSysColor(COLOR_WINDOW)), m_clrWindowText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_clrHighlight(::GetSysColor(COLOR_HIGHLIGHT)), m_clrHighlightText(::GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_clrGridLine(RGB(225, 225, 225)), m_clrHeaderFace(::GetSysColor(COLOR_BTNFACE))
{
    LOGFONTW logFont = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    // Goes through SetTextFont so that the bold twin exists from the start.
    SetTextFont(logFont);
}

void CXTPReportPaintManager::SetTextFont(const LOGFONTW &logFont)
{
    m_fontText.CreateFontIndirect(&logFont);
    LOGFONTW bold = logFont;
    bold.lfWeight = FW_BOLD;
    m_fontBoldText.CreateFontIndirect(&bold);
}

// Measures the bold font and adds 6 pixels, with a floor of 18: a tmHeight of 15 gives 21, while
// 11 gives 17 and so 18.
int CXTPReportPaintManager::GetRowHeight(CDC *dc)
{
    CFont *old = dc->SelectObject(&m_fontBoldText);
    TEXTMETRICW metrics = {};
    dc->GetTextMetrics(&metrics);
    dc->SelectObject(old);
    int height = metrics.tmHeight + 6;
    return height < 18 ? 18 : height;
}
