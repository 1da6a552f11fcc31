#pragma once
// The modeless "please wait" box that a page shows over itself during a long step. While
// shown it keeps its parent disabled; hidden or destroyed, the parent works again.

#include "CDialog.h"
#include "SmartBitmap.h"

#include <vector>

class CWaitDialog : public CDialog {
public:
    explicit CWaitDialog(CWnd *parent = nullptr);
    ~CWaitDialog() override;

    // made hidden; ShowWindow shows and hides it
    bool Create(CWnd *parent = nullptr);
    void SetText(const wchar_t *caption, const wchar_t *message);

    // a text the box paints itself: where, how and in which font
    struct Painted_Text {
        CString text;
        RECT box;
        UINT format;
        HGDIOBJ font;
        COLORREF colour;
    };
    // the caption, then the message, as the box paints them
    std::vector<Painted_Text> Painted_Texts() const;

protected:
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    CWnd *Parent_Window() const;

    SmartBitmap m_background;
    CString m_message;
    CString m_caption;
    bool m_disabledParent = false;
};
