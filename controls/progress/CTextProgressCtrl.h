#pragma once
// The program's progress bar: it keeps range, position and colours itself, draws itself
// from five PNG images and can show a percentage over the bar in one colour over the
// filled part and another over the rest. A marquee mode moves a block to and fro.

#include "CFont.h"
#include "CProgressCtrl.h"
#include "SmartBitmap.h"

#define TPCM_GETBARCOLOR (WM_USER + 100)
#define TPCM_GETBKCOLOR (WM_USER + 101)
#define TPCM_SETTEXTCOLOR (WM_USER + 102)
#define TPCM_GETTEXTCOLOR (WM_USER + 103)
#define TPCM_SETTEXTBKCOLOR (WM_USER + 104)
#define TPCM_GETTEXTBKCOLOR (WM_USER + 105)
#define TPCM_SHOWPERCENT (WM_USER + 106)
#define TPCM_SETTEXTALIGN (WM_USER + 107)
#define TPCM_SETOVERSHOOT (WM_USER + 108)

class CTextProgressCtrl : public CProgressCtrl {
public:
    CTextProgressCtrl();
    ~CTextProgressCtrl() override;

    // ---- the bar's arithmetic ----
    static int Limited(int position, int lower, int upper, bool marquee, int overshoot);
    static int Stepped(int position, int step, int lower, int upper);
    struct Regions {
        bool has_before, has_after;
        RECT before, bar, after;
    };
    static Regions Regions_Of(const RECT &client, double fraction, bool marquee, int overshoot);
    static CString Text_Of(const CString &text, bool percent, double fraction);

    static int marquee_position;
    static BYTE marquee_direction;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *) override { return TRUE; }
    void OnTimer(UINT_PTR id) override;

private:
    void Repaint();
    bool Marquee() const { return (GetStyle() & 0x08) != 0; }

    int m_showPercent = 1;
    CFont m_verticalFont;
    COLORREF m_barColour = 0xFF000000;
    COLORREF m_backColour = 0xFF000000;
    COLORREF m_textColour = 0xFF000000;
    COLORREF m_textBackColour = 0xFF000000;
    int m_align = 1;
    int m_position = 0;
    // the common control's own default
    int m_step = 10;
    int m_lower = 0;
    int m_upper = 100;
    int m_overshoot = 10;
    SmartBitmap m_track, m_frame, m_end, m_bar, m_block;
    HBITMAP m_trackBitmap = nullptr, m_barBitmap = nullptr;
    bool m_patterns_made = false;
};
