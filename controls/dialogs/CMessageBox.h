#pragma once
// The program's yes-or-no question box in the look of its other windows. The modal run
// gives 1 for Yes and 0 for No, the close button or Escape; Enter answers nothing, so a
// stray key never means Yes.

#include "CDialog.h"
#include "CLabel.h"
#include "PngButton.h"
#include "SmartBitmap.h"

class AsLanguage_Manager;

class CMessageBox : public CDialog {
public:
    CMessageBox(AsLanguage_Manager *language, const wchar_t *caption, const wchar_t *message, int mode,
                CWnd *parent = nullptr);
    ~CMessageBox() override;

    // the band the question is drawn in, for a box of this client width
    static Gdiplus::RectF Message_Band(int client_width);

protected:
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnOK() override;
    void OnCancel() override;
    void On_Yes();
    void On_No();

private:
    SmartBitmap m_picture;
    SmartBitmap m_background;
    int m_mode;
    CString m_caption;
    CString m_message;
    PngButton m_close;
    AsLanguage_Manager *m_language;
    CLabel m_title;
    DECLARE_MESSAGE_MAP()
};
