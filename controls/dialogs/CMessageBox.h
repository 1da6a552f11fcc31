#pragma once
// The program's one box in the look of its other windows, centred on the window it belongs to.
// As a question box the modal run gives 1 for Yes and 0 for No, the close button or Escape;
// Enter answers nothing, so a stray key never means Yes. Show puts up every other message of
// the program in the same box and answers as MessageBoxW does. Every box is as tall as its
// text needs.

#include "CDialog.h"
#include "CLabel.h"
#include "PngButton.h"
#include "SmartBitmap.h"

#include <functional>

class AsLanguage_Manager;

class CMessageBox : public CDialog {
public:
    CMessageBox(AsLanguage_Manager *language, const wchar_t *caption, const wchar_t *message, int mode,
                CWnd *parent = nullptr);
    ~CMessageBox() override;

    // the band the question is drawn in, for a box of this client width
    static Gdiplus::RectF Message_Band(int client_width);

    // a message with MessageBoxW's buttons and icon (MB_OK, MB_OKCANCEL, MB_YESNO; the
    // question, warning, error or information mark); owner may be any window of the page or
    // dialog it belongs to, or none for the main window
    static int Show(HWND owner, const AsLanguage_Manager *language, const wchar_t *text, UINT type);
    // the same box owned by no window of the program, centred on over (a window of another
    // process may be one) or, when over is none, as Show places it
    static int Show_Over(HWND over, const AsLanguage_Manager *language, const wchar_t *text, UINT type);

    // The text with each word wider than a line (a path, mostly) broken into lines after its
    // "\" or "/", as many parts on a line as fit: the drawing would break it anywhere.
    // width_of gives a piece's drawn width; a part wider than a line alone stays whole.
    static CString Break_At_Separators(const CString &text, const std::function<float(const CString &)> &width_of,
                                       float line_width);
    // the text as the box draws it, lines broken; after the box was laid out
    const CString &Drawn_Message() const { return m_message; }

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
    CMessageBox(const AsLanguage_Manager *language, const wchar_t *message, UINT type, CWnd *parent);
    void Place_On_Owner();
    void Lay_Out_Message();
    static CString Drawn_Text(const wchar_t *message);
    void Draw_Background(CDC *dc, const CRect &client);
    // the answer of a button in the MessageBoxW form
    int Answer(bool first_button) const;

    SmartBitmap m_picture;
    SmartBitmap m_background;
    int m_mode;
    CString m_caption;
    CString m_message;
    PngButton m_close;
    const AsLanguage_Manager *m_language;
    CLabel m_title;
    // Show's box answers as MessageBoxW; the buttons and mark (Yes and No for a question box),
    // and the height of the message band
    bool m_as_message = false;
    UINT m_type = 0;
    int m_band_height = 25;
    HWND m_over = nullptr;
    DECLARE_MESSAGE_MAP()
};
