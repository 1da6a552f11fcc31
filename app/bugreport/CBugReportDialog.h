#pragma once
// The bug report: an apology, a box for the user's description, a link to the debug data
// and three buttons (send, continue without sending, close the program). Exception mode
// has a language manager and a continue button; crash mode keeps the template's texts.
// The modal run answers 1 for "Close program" and 0 for continue or a successful send;
// Enter never ends it.

#include "Bug_Report_Content.h"
#include "CDialog.h"
#include "Crash_Dump_Progress.h"
#include "CFont.h"
#include "CXTHyperLink.h"
#include "IMultilanguage.h"

#include <string>

class AsLanguage_Manager;

class CBugReportDialog : public CDialog, public IMultilanguage {
public:
    CBugReportDialog(int mode, AsLanguage_Manager *language, CWnd *parent = nullptr);

    // before the run: the exception's text (empty in crash mode)
    void Set_Report_Text(const std::wstring &text) { report_text = text; }
    // after the initialisation: "Debug data\r\n", the text, the whole program log
    const std::wstring &Get_Report_Text() const { return report_text; }
    int Get_Mode() const { return mode; }
    // before the run, in crash mode: the dump being written beside the report, whose progress
    // the report shows; it sends only once the dump has ended
    void Set_Dump_Progress(Crash_Dump_Progress *progress) { dump = progress; }
    // what the report says of the dump now
    static std::wstring Dump_Text(bool finished, bool written, std::uint64_t bytes);
    void Set_Language(int language) override;

    // what the details view shows: everything a send would send now
    std::wstring Details_Text();
    void Show_Details();
    void Send_Report();

    static const wchar_t *const Caption;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnSysCommand(UINT id, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    void DoDataExchange(CDataExchange *exchange) override;
    void OnTimer(UINT_PTR id) override;

    // Sends the report to the bug-tracking service; true when it accepted it.
    virtual bool Send(const Bug_Report_Content &content);
    // The answer after a send; a test reads it instead of a message box.
    virtual void Tell_User(const wchar_t *text, UINT icon);

    void On_Send() { Send_Report(); }
    void On_Continue() { EndDialog(0); }
    void On_Close_Program() { EndDialog(1); }
    void On_Details() { Show_Details(); }

    DECLARE_MESSAGE_MAP()

private:
    // the dump's line and the send button, as far as the dump has come
    void Show_Dump_Progress();

    Crash_Dump_Progress *dump = nullptr;
    UINT_PTR dump_timer = 0;
    AsLanguage_Manager *language;
    CFont bold_font;
    CXTHyperLink details_link;
    std::wstring report_text;
    int mode;
};
