/*
 * Runs the bug report window, from the first display through the wait for the dump to the send.
 * The exception text and the dump progress must be set before the run, because OnInitDialog builds
 * the final report_text and starts the progress display. While a dump is being written, a timer
 * calls Show_Dump_Progress, which refreshes the line and holds back the send button. Details and
 * sending both go through Bug_Report_Content::Gather with report_text and the current description,
 * so they are built the same way. A successful send closes the window; a failed one leaves it
 * open.
 */
#include "CBugReportDialog.h"

#include "AsLanguage_Manager.h"
#include "CDataExchange.h"
#include "CProgramLog.h"
#include "CReportInfoDetails.h"
#include "resource.h"

#include "CServiceBugTrackingT.h"
#include "CMessageBox.h"
#include "Dialog_Place.h"
#include "Text_Ids.h"

#include <objbase.h>

const wchar_t *const CBugReportDialog::Caption = L"Quillmark Hivekeeper";

namespace {
// the window captions of the report and of its details
const int Text_Caption = Text_Id::Send_Bug_Report_1865, Text_Details_Caption = Text_Id::Report_Info;
const UINT_PTR Dump_Timer_Id = 1;
const UINT Dump_Timer_Ms = 250;
}

BEGIN_MESSAGE_MAP(CBugReportDialog, CDialog)
    ON_BN_CLICKED(IDC_BUG_SEND, On_Send)
    ON_BN_CLICKED(IDC_BUG_CONTINUE, On_Continue)
    ON_BN_CLICKED(IDC_BUG_CLOSE_PROGRAM, On_Close_Program)
    ON_CONTROL(STN_CLICKED, IDC_BUG_DETAILS_LINK, On_Details)
END_MESSAGE_MAP()

CBugReportDialog::CBugReportDialog(int mode, AsLanguage_Manager *language, CWnd *parent)
    : CDialog(IDD_BUG_REPORT, parent), language(language), mode(mode)
{
}

void CBugReportDialog::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_BUG_DETAILS_LINK, details_link);
}

BOOL CBugReportDialog::OnInitDialog()
{
    // The base call comes first, since the code below works on the dialog's controls.
    CDialog::OnInitDialog();
    ::SendDlgItemMessageW(m_hWnd, IDC_BUG_DESCRIPTION, EM_LIMITTEXT, 100, 0);
    // The bold font is the default GUI font with only its weight changed. It is a member because
    // OnCtlColor selects it again each time the labels are painted.
    LOGFONTW font = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfWeight = FW_BOLD;
    bold_font.CreateFontIndirect(&font);
    details_link.SetColors(RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 255));
    // the link opens the details here, never an address
    details_link.EnableShellOpen(false);
    // the log's last entries, without what it names of the user's files and visited sites
    report_text = L"Debug data\r\n" + report_text + Bug_Report_Content::Program_Log_Excerpt();
    if (CWnd *continue_button = GetDlgItem(IDC_BUG_CONTINUE))
        continue_button->ShowWindow(mode == BUG_MODE_CRASH ? SW_HIDE : SW_SHOW);
    Set_Language(0);
    Dialog_Place::Centre_On_Owner(m_hWnd);
    if (dump) {
        // the window is here before the dump: the user sees how far it has come
        if (CWnd *line = GetDlgItem(IDC_BUG_DUMP_PROGRESS))
            line->ShowWindow(SW_SHOW);
        // Drawn once right away, so the line and the send button are correct before the first
        // timer tick, which comes 250 ms later.
        Show_Dump_Progress();
        if (!dump->Finished())
            dump_timer = SetTimer(Dump_Timer_Id, Dump_Timer_Ms, nullptr);
        dump->Report_Shown();
    }
    return TRUE;
}

// The order of the tests matters: written means nothing until finished is true. An unfinished dump
// of 831488 bytes reads "812 KB so far...".
std::wstring CBugReportDialog::Dump_Text(bool finished, bool written, std::uint64_t bytes)
{
    // crash mode keeps the template's language
    if (!finished)
        return L"Writing the memory dump for the report: " + Crash_Dump_Progress::Size_Text(bytes) + L" so far...";
    if (!written)
        return L"The memory dump could not be written; the report can be sent without it.";
    return L"The memory dump for the report is written (" + Crash_Dump_Progress::Size_Text(bytes) + L").";
}

void CBugReportDialog::Show_Dump_Progress()
{
    if (!dump || !m_hWnd)
        return;
    // Finished is read before Written. Crash_Dump_Progress::Finish stores them the other way
    // round, so once this is true, Written already holds its final value.
    const bool finished = dump->Finished();
    SetDlgItemText(IDC_BUG_DUMP_PROGRESS, Dump_Text(finished, dump->Written(), dump->Bytes()).c_str());
    // The button follows finished and not written, so a report can still go without a dump when
    // writing it failed.
    if (CWnd *send = GetDlgItem(IDC_BUG_SEND))
        send->EnableWindow(finished);
    // The tick that first sees the end still updates the text and the button above; only then is
    // the timer stopped. Zeroing the id keeps a later call from killing it twice.
    if (finished && dump_timer) {
        KillTimer(dump_timer);
        dump_timer = 0;
    }
}

void CBugReportDialog::OnTimer(UINT_PTR id)
{
    if (id == Dump_Timer_Id)
        Show_Dump_Progress();
}

void CBugReportDialog::Set_Language(int language_number)
{
    if (!language || !m_hWnd)
        return;
    static const int ids[] = {IDC_BUG_HEADING, IDC_BUG_LOST,         IDC_BUG_INFORM,    IDC_BUG_CONFIDENTIAL,
                              IDC_BUG_TO_VIEW, IDC_BUG_DETAILS_LINK, IDC_BUG_EXPLAIN,   IDC_BUG_CLOSE_PROGRAM,
                              IDC_BUG_SEND,    IDC_BUG_CONTINUE};
    language->Set_Texts(this, language_number, static_cast<int>(sizeof(ids) / sizeof(ids[0])), ids, true);
    // Zero stands for the current language, which is how OnInitDialog calls this; the caption
    // lookup is given the resolved number.
    const int shown = language_number ? language_number : language->Get_Current_Language();
    ::SetWindowTextW(m_hWnd, language->Get_String(Text_Caption, shown));
}

BOOL CBugReportDialog::OnEraseBkgnd(CDC *dc)
{
    // The default erase paints the whole client area, so it has to run before the white strip. In
    // the other order it would cover the top 58 pixels again.
    BOOL erased = static_cast<BOOL>(Default());
    RECT client;
    GetClientRect(&client);
    client.bottom = client.top + 58;
    ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return erased;
}

HBRUSH CBugReportDialog::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    // The base class sets up the colours and brush first, and the cases below change only what
    // differs. The heading and the icon lie on the white strip and need its brush; the inform text
    // turns bold but keeps the dialog's brush.
    HBRUSH brush = CDialog::OnCtlColor(dc, window, controlType);
    int id = window ? window->GetDlgCtrlID() : 0;
    if (id == IDC_BUG_HEADING || id == IDC_BUG_ICON) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        ::SelectObject(dc->m_hDC, static_cast<HFONT>(bold_font));
        // the white strip shows through
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    if (id == IDC_BUG_INFORM) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        ::SelectObject(dc->m_hDC, static_cast<HFONT>(bold_font));
    }
    return brush;
}

// Windows uses the low four bits of the id itself, so they are masked off first: 0xF063 becomes
// 0xF060, which is SC_CLOSE. Other commands, such as moving the window, go on to the default
// handling.
void CBugReportDialog::OnSysCommand(UINT id, LPARAM)
{
    // Alt+F4 must not end a report with an answer the caller did not ask for
    if ((id & 0xFFF0) == SC_CLOSE)
        return;
    Default();
}

std::wstring CBugReportDialog::Details_Text()
{
    CString description = GetDlgItemText(IDC_BUG_DESCRIPTION);
    // In crash mode this reads the dump file too. While the dump is still open for writing that
    // read gives nothing, and the text says "nothing attached".
    return Bug_Report_Content::Gather(mode, report_text, description.GetString()).Describe();
}

void CBugReportDialog::Show_Details()
{
    CReportInfoDetails details(this);
    details.Set_Text(Details_Text());
    if (language)
        details.Set_Caption(language->Get_String(Text_Details_Caption));
    details.DoModal();
}

void CBugReportDialog::Tell_User(const wchar_t *text, UINT icon)
{
    CMessageBox::Show(m_hWnd, language, text, MB_OK | icon);
}

bool CBugReportDialog::Send(const Bug_Report_Content &content)
{
    return CServiceBugTrackingT::Send(content);
}

// The send button is disabled during the dump, but this method is public and can be called without
// the button, so it checks for itself.
void CBugReportDialog::Send_Report()
{
    // a report sends the dump whole or not at all
    if (dump && !dump->Finished())
        return;
    CString description = GetDlgItemText(IDC_BUG_DESCRIPTION);
    const wchar_t *success = language ? language->Get_String(Text_Id::Thank_You_Your_Bug_Report) : L"Thank you, your bug report was sent successfully";
    const wchar_t *failure =
        language ? language->Get_String(Text_Id::Please_Verify_Your_Connection_To) : L"Please verify your connection to the Internet and try again.";
    bool sent = false;
    // An exception while gathering or sending counts as a failed send, so the user still gets an
    // answer.
    try {
        ::CoInitialize(nullptr);
        // Gathered anew for each attempt, which picks up the finished dump and any change to the
        // description since the details were shown.
        Bug_Report_Content content = Bug_Report_Content::Gather(mode, report_text, description.GetString());
        sent = Send(content);
    } catch (...) {
        sent = false;
    }
    if (sent) {
        Tell_User(success, MB_ICONINFORMATION);
        // 0 is also the answer of the continue button, so the caller cannot tell the two apart.
        // After a failure the window stays, with the description intact, for another try.
        EndDialog(0);
    } else {
        // a report that did not go is a warning, in the look of the program's other warnings
        Tell_User(failure, MB_ICONWARNING);
    }
}
