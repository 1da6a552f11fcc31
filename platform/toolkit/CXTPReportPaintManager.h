#pragma once
// The report's look: its text font (and the bold twin), colours and row height.
// A page may derive its own and hand it to the control.

#include "CDC.h"

class CXTPReportPaintManager {
public:
    CXTPReportPaintManager();
    virtual ~CXTPReportPaintManager() = default;

    void SetTextFont(const LOGFONTW &logFont);
    CFont *GetTextFont() { return &m_fontText; }
    CFont *GetBoldFont() { return &m_fontBoldText; }
    virtual int GetRowHeight(CDC *dc);
    int GetHeaderHeight() const { return m_headerHeight; }

    COLORREF m_clrWindow;
    COLORREF m_clrWindowText;
    COLORREF m_clrHighlight;
    COLORREF m_clrHighlightText;
    COLORREF m_clrGridLine;
    COLORREF m_clrHeaderFace;
    int m_headerHeight = 20;

private:
    CFont m_fontText;
    CFont m_fontBoldText;
};
