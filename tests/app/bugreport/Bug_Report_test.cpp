// The bug report: what it sends, through the proxy, to a stand-in service on the loopback
// interface, and the dialog's two modes.

#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "Bug_Report_Content.h"
#include "CBugReportDialog.h"
#include "CMessageBox.h"
#include "CServiceBugTrackingT.h"
#include "CProgramLog.h"
#include "LoopbackHttpServer.h"
#include "ModalWatch.h"
#include "TestMachineSettings.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "TestPictures.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {
// This is a printf format: its one %s takes the result text in Reply_With, so a literal percent
// sign added here would have to be doubled.
const char *const Accepted = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                             "<AddNewBug_v3Response xmlns=\"http://bugs.quillmark.example/\">"
                             "<AddNewBug_v3Result>%s</AddNewBug_v3Result></AddNewBug_v3Response></soap:Body>"
                             "</soap:Envelope>";

std::string Reply_With(const char *result)
{
    // snprintf cuts a reply at 1023 characters and still ends it with a zero, so a very long
    // result would give incomplete XML, not an overrun.
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), Accepted, result);
    return buffer;
}

LoopbackReply Answer(const std::string &body, int status = 200)
{
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// Gives each field a recognisable value, so that a mixed-up argument shows. attach_name is not set
// here: the tests that look for crash.dmp rely on the default the content class gives it.
Bug_Report_Content Sample_Content()
{
    Bug_Report_Content content;
    content.title = Bug_Report_Content::Make_Title(BUG_MODE_CRASH, L"");
    // The angle brackets and the ampersand are there to be escaped: the request must carry them as
    // &lt;, &gt; and &amp;.
    content.description = L"it <broke> & stopped";
    content.product_version = L"Quillmark Hivekeeper Version: 2.0";
    content.win_version = L"Windows 7 64 bit";
    content.registry_size = 1234;
    content.current_language = L"Language = 1";
    content.cpu = L"x64";
    content.ram = 2048;
    content.install_path = L"C:\\Program Files\\Quillmark Hivekeeper.exe";
    content.available_space = 999;
    // Eight bytes, among them a zero and a 255, so that a dump handled as text would be cut short
    // or altered. The description test counts on the number eight.
    content.data = {'M', 'D', 'M', 'P', 0, 1, 2, 255};
    return content;
}

// Runs each test inside a COM apartment on its own thread. CoInitializeEx also succeeds with
// S_FALSE when the apartment is there already, and that too has to be matched by the
// CoUninitialize in TearDown.
class BugTracking : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }

    // Keeps two outcomes apart: the return value says whether the call itself went through, while
    // accepted receives the service's own answer. A service that answers "false" gives true here
    // with accepted set to false.
    bool Send_To(LoopbackHttpServer &server, bool &accepted)
    {
        CServiceBugTrackingT proxy(server.Url(L"/Service.asmx"));
        Bug_Report_Content content = Sample_Content();
        HRESULT status = proxy.AddNewBug_v3(content.title, content.description, content.product_version,
                                            content.win_version, content.registry_size, content.current_language,
                                            content.cpu, content.ram, content.install_path, content.available_space,
                                            content.attach_name, content.data, &accepted);
        return SUCCEEDED(status);
    }
};

TEST_F(BugTracking, TheRequestCarriesTheTwelveValuesInOrderWithItsAction)
{
    LoopbackHttpServer server([](const LoopbackRequest &) { return Answer(Reply_With("true")); });
    bool accepted = false;
    ASSERT_TRUE(Send_To(server, accepted));
    EXPECT_TRUE(accepted);
    std::vector<LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    const LoopbackRequest &request = requests[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("/Service.asmx", request.path);
    EXPECT_EQ("\"http://bugs.quillmark.example/AddNewBug_v3\"", request.Header("SOAPAction"));
    EXPECT_EQ("text/xml; charset=utf-8", request.Header("Content-Type"));
    const char *order[] = {"<title>",     "<description>", "<productVersion>", "<winVersion>",
                           "<registrySize>", "<currLang>",  "<cpu>",            "<ram>",
                           "<installPath>", "<availableSpace>", "<attachName>", "<data>"};
    // The search starts at the operation's name and each later find starts where the previous
    // element was found, so the loop checks order as well as presence. Were <ram> written before
    // <cpu>, the search for <ram> from <cpu> onwards would give npos and stop the test.
    size_t at = request.body.find("AddNewBug_v3");
    ASSERT_NE(std::string::npos, at);
    for (const char *element : order) {
        size_t next = request.body.find(element, at);
        ASSERT_NE(std::string::npos, next) << element;
        at = next;
    }
    EXPECT_NE(std::string::npos, request.body.find("<title>Bug Report.Type: Critical Error</title>"));
    EXPECT_NE(std::string::npos, request.body.find("<description>it &lt;broke&gt; &amp; stopped</description>"));
    EXPECT_NE(std::string::npos, request.body.find("<registrySize>1234</registrySize>"));
    // Sample_Content leaves the attachment's name alone, so this is the default name reaching the
    // request. The data below falls into groups of 3, 3 and 2 bytes, giving TURN, UAAB and Av8=,
    // with one padding sign for the missing ninth byte.
    EXPECT_NE(std::string::npos, request.body.find("<attachName>crash.dmp</attachName>"));
    // base64 of M D M P 00 01 02 FF
    EXPECT_NE(std::string::npos, request.body.find("<data>TURNUAABAv8=</data>"));
}

TEST_F(BugTracking, OnlyATrueAnswerCountsAsSent)
{
    // The rows separate a refusal from a failure: "false" in a proper envelope is a call that
    // succeeded without being accepted, while a status of 500 or a closed connection fails the
    // call.
    const struct {
        LoopbackReply reply;
        bool call_succeeds;
        bool accepted;
    } cases[] = {
        {Answer(Reply_With("true")), true, true},
        {Answer(Reply_With("false")), true, false},
        {Answer("<html>server error</html>", 500), false, false},
        {LoopbackReply::Close(), false, false},
    };
    for (const auto &test : cases) {
        LoopbackReply reply = test.reply;
        // The handler captures its own copy of the reply, so it does not depend on the loop's
        // variable.
        LoopbackHttpServer server([reply](const LoopbackRequest &) { return reply; });
        // Starts as true so that the proxy has to write false itself, also when the call fails.
        // Starting from false, a proxy that left the flag untouched would pass the last three
        // rows.
        bool accepted = true;
        EXPECT_EQ(test.call_succeeds, Send_To(server, accepted)) << test.reply.status;
        EXPECT_EQ(test.accepted, accepted) << test.reply.status;
    }
}

TEST(BugReportContent, TitleAndSystemTexts)
{
    EXPECT_EQ(L"Bug Report.Type: Exception. Details:Debug data\r\nx",
              Bug_Report_Content::Make_Title(BUG_MODE_EXCEPTION, L"Debug data\r\nx"));
    // Only exception mode puts the details into the title; in crash mode the second argument must
    // leave no trace.
    EXPECT_EQ(L"Bug Report.Type: Critical Error", Bug_Report_Content::Make_Title(BUG_MODE_CRASH, L"ignored"));
    // 7 is neither of the two modes used here: the title then ends after the common prefix, with
    // no type and no details.
    EXPECT_EQ(L"Bug Report.", Bug_Report_Content::Make_Title(7, L"ignored"));
    EXPECT_EQ(L"Windows 7 64 bit", Bug_Report_Content::Make_Win_Version(L"Windows 7", true));
    EXPECT_EQ(L"Windows 7 32 bit", Bug_Report_Content::Make_Win_Version(L"Windows 7", false));
}

TEST(BugTrackingAddress, OnlyAnHttpsAddressOfTheMachineSettingsIsTaken)
{
    const wchar_t *name = L"BugTrackingService";
    // A null root means that nothing is stored for the row. The expected address is either the
    // stored one or the default, so a refused setting must fall back to the default and not to an
    // empty address.
    struct Case {
        const char *what;
        HKEY root;
        const wchar_t *stored;
        const wchar_t *used;
    } cases[] = {
        {"nothing stored", nullptr, nullptr, ServiceBugTracking::Default_Address},
        {"https under HKLM", HKEY_LOCAL_MACHINE, L"https://bugs.example.test/Service.asmx",
         L"https://bugs.example.test/Service.asmx"},
        {"http under HKLM: no report in the clear", HKEY_LOCAL_MACHINE, L"http://bugs.example.test/Service.asmx",
         ServiceBugTracking::Default_Address},
        {"no address", HKEY_LOCAL_MACHINE, L"bugs.example.test", ServiceBugTracking::Default_Address},
        {"https under HKCU, which any program of the user writes", HKEY_CURRENT_USER,
         L"https://planted.example.test/Service.asmx", ServiceBugTracking::Default_Address},
    };
    for (const Case &c : cases) {
        // Clears what the row before stored, so that each row is judged by its own value. The same
        // call after the loop leaves no test address for the tests that follow.
        TestMachineSettings::Remove(name);
        if (c.root)
            TestMachineSettings::Set(c.root, name, c.stored);
        EXPECT_EQ(std::wstring(c.used), ServiceBugTracking::Service_Address()) << c.what;
    }
    TestMachineSettings::Remove(name);
}

TEST(BugReportContent, TheDescriptionShowsEverythingSent)
{
    Bug_Report_Content content = Sample_Content();
    const std::wstring shown = content.Describe();
    // The numbers are looked for as plain decimal text, without group separators: 1234, 2048 and
    // 999 as set in Sample_Content.
    for (const std::wstring &value :
         {content.title, content.description, content.product_version, content.win_version, std::wstring(L"1234"),
          content.current_language, content.cpu, std::wstring(L"2048"), content.install_path, std::wstring(L"999"),
          content.attach_name})
        EXPECT_NE(std::wstring::npos, shown.find(value)) << std::string(value.begin(), value.end());
    EXPECT_NE(std::wstring::npos, shown.find(L"a memory dump of the program (8 bytes) is attached"));
    // The attachment's line depends on the data alone: attach_name is still set here, yet the text
    // must change from the dump's size to "nothing attached".
    content.data.clear();
    EXPECT_EQ(std::wstring::npos, content.Describe().find(L"memory dump"));
    EXPECT_NE(std::wstring::npos, content.Describe().find(L"data: nothing attached"));
}

TEST(BugReportContent, OnlyACrashReportAttachesTheDump)
{
    std::wstring dump = TestPaths::Executable_Folder() + L"\\bug_report_test.dmp";
    ASSERT_TRUE(TestPaths::Write_File(dump, "MDMPdump"));
    // Gather reads the dump from the path it is given, so a small file with known contents can
    // stand for a real dump.
    Bug_Report_Content crash = Bug_Report_Content::Gather(BUG_MODE_CRASH, L"", L"what I did", dump);
    EXPECT_EQ(std::string("MDMPdump"), std::string(crash.data.begin(), crash.data.end()));
    EXPECT_EQ(L"what I did", crash.description);
    EXPECT_EQ(L"crash.dmp", crash.attach_name);
    // The dump file still exists at this point, so it is the mode that keeps it out and not a file
    // that could not be read.
    Bug_Report_Content exception = Bug_Report_Content::Gather(BUG_MODE_EXCEPTION, L"data", L"", dump);
    EXPECT_TRUE(exception.data.empty());
    ::DeleteFileW(dump.c_str());
    // With the file deleted, a crash report is still gathered, only with empty data: a dump that
    // cannot be read must not prevent the report.
    Bug_Report_Content missing = Bug_Report_Content::Gather(BUG_MODE_CRASH, L"", L"", dump);
    EXPECT_TRUE(missing.data.empty());
}

// The dialog with the send and the answer replaced, run modeless for the test.
class Test_Bug_Report : public CBugReportDialog {
public:
    using CBugReportDialog::CBugReportDialog;
    // What the replaced Send returns: false takes Send_Report down its failure path, true down its
    // success path.
    bool send_result = false;
    int sends = 0;
    // Holds the last text only, as each call of Tell_User overwrites it. No box opens, so nothing
    // blocks the test.
    std::wstring told;
    int ended = -1;

protected:
    // Counts every attempt that gets this far, so a count of 0 after Send_Report shows that the
    // dialog stopped before sending.
    bool Send(const Bug_Report_Content &) override
    {
        ++sends;
        return send_result;
    }
    void Tell_User(const wchar_t *text, UINT) override { told = text; }
};

// The dialog with only the send replaced: its answers show in the program's box.
class Offline_Bug_Report : public CBugReportDialog {
public:
    using CBugReportDialog::CBugReportDialog;

protected:
    bool Send(const Bug_Report_Content &) override { return false; }
};

// Reads at most 511 characters; a longer text comes back cut, which matters when a whole text is
// compared.
std::wstring Text_Of(HWND dialog, int id)
{
    wchar_t text[512] = {};
    ::GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

TEST(BugReportDialog, CrashModeHidesContinueAndKeepsTheTemplateTexts)
{
    // Without a language object the dialog has only the texts of its resource template, which the
    // check of IDC_BUG_LOST below compares word for word.
    Test_Bug_Report dialog(BUG_MODE_CRASH, nullptr, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_BUG_REPORT, nullptr));
    TestMessages::Pump();
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, IDC_BUG_CONTINUE)));
    EXPECT_EQ(L"If you were in the middle of something, the information you were working on might be lost",
              Text_Of(dialog.m_hWnd, IDC_BUG_LOST));
    EXPECT_EQ(0u, dialog.Get_Report_Text().find(L"Debug data\r\n"));
    // the details name the values sent and the attached dump, not the unsent debug data
    std::wstring dump = Bug_Report_Content::Dump_Path();
    // Writes a dump only where none exists, and remembers that it did. A dump already lying at the
    // program's real path is neither overwritten here nor deleted below.
    bool planted = ::GetFileAttributesW(dump.c_str()) == INVALID_FILE_ATTRIBUTES &&
                   TestPaths::Write_File(dump, "MDMPdump");
    ::SetDlgItemTextW(dialog.m_hWnd, IDC_BUG_DESCRIPTION, L"what I did");
    // Taken after the description was filled in, since the details must show the text the user has
    // typed by then.
    const std::wstring details = dialog.Details_Text();
    EXPECT_NE(std::wstring::npos, details.find(L"title: Bug Report.Type: Critical Error\r\n"));
    EXPECT_NE(std::wstring::npos, details.find(L"description: what I did\r\n"));
    EXPECT_NE(std::wstring::npos, details.find(L"installPath: "));
    EXPECT_NE(std::wstring::npos, details.find(L"winVersion: "));
    EXPECT_NE(std::wstring::npos, details.find(L"a memory dump of the program"));
    if (planted)
        ::DeleteFileW(dump.c_str());
    dialog.DestroyWindow();
}

TEST(BugReportDialog, ExceptionModeTakesTheLanguageTextsAndKeepsContinue)
{
    Test_Language language(1);
    Test_Bug_Report dialog(BUG_MODE_EXCEPTION, &language, nullptr);
    // Set before Create, and expected further down directly after the "Debug data" heading at the
    // very start of the report text.
    dialog.Set_Report_Text(L"the failure");
    ASSERT_TRUE(dialog.Create(IDD_BUG_REPORT, nullptr));
    dialog.ShowWindow(SW_SHOW);
    TestMessages::Pump();
    // Reads the button's own WS_VISIBLE bit. IsWindowVisible would also need every parent window
    // to be visible.
    EXPECT_NE(0, ::GetWindowLongW(::GetDlgItem(dialog.m_hWnd, IDC_BUG_CONTINUE), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(std::wstring(language.Get_String(IDC_BUG_LOST)), Text_Of(dialog.m_hWnd, IDC_BUG_LOST));
    EXPECT_EQ(0u, dialog.Get_Report_Text().find(L"Debug data\r\nthe failure"));
    // the description takes 100 characters at most
    std::wstring long_text(150, L'a');
    ::SetDlgItemTextW(dialog.m_hWnd, IDC_BUG_DESCRIPTION, long_text.c_str());
    ::SendDlgItemMessageW(dialog.m_hWnd, IDC_BUG_DESCRIPTION, EM_SETSEL, 0, -1);
    ::SendDlgItemMessageW(dialog.m_hWnd, IDC_BUG_DESCRIPTION, EM_REPLACESEL, FALSE,
                          reinterpret_cast<LPARAM>(long_text.c_str()));
    // Setting the text by SetDlgItemText is not bound by an edit control's text limit, so the
    // whole text is then selected and replaced through EM_REPLACESEL, which is. Of the 150
    // characters put in, 100 remain.
    EXPECT_EQ(100, ::GetWindowTextLengthW(::GetDlgItem(dialog.m_hWnd, IDC_BUG_DESCRIPTION)));
    // a failed send tells the failure and keeps the dialog open
    dialog.send_result = false;
    dialog.Send_Report();
    EXPECT_EQ(1, dialog.sends);
    // String 93 of the language is the text for a failed send; it is compared through the language
    // object, so rewording it does not break this check.
    EXPECT_EQ(std::wstring(language.Get_String(93)), dialog.told);
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    dialog.DestroyWindow();
}

// A report that could not be sent says so in a box with the warning mark, as the program's
// other warnings do, and the report stays open to be sent again.
TEST(BugReportDialog, ASendThatFailedIsToldWithTheWarningMark)
{
    Test_Language language(1);
    // Tell_User is not replaced in this class, so the real message box opens and has to be
    // answered while Send_Report waits.
    Offline_Bug_Report dialog(BUG_MODE_EXCEPTION, &language, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_BUG_REPORT, nullptr));
    dialog.ShowWindow(SW_SHOW);
    TestMessages::Pump();
    ModalWatch box;
    std::wstring told;
    box.act = [&](HWND shown) -> UINT {
        // FromHandlePermanent finds only windows attached to a lasting MFC object, and the cast
        // accepts only the program's own box. For any other window told stays empty and the text
        // check below fails.
        if (auto *drawn = dynamic_cast<CMessageBox *>(CWnd::FromHandlePermanent(shown)))
            told = drawn->Drawn_Message().GetString();
        return IDC_BOX_YES;
    };
    // Send_Report does not return while the box is up, so it runs inside the watch, whose act
    // reads the box and answers it.
    box.Run([&] { dialog.Send_Report(); });
    ASSERT_TRUE(box.seen);
    // Has to be asserted, not just expected: screen is dereferenced below when the picture is
    // saved.
    ASSERT_TRUE(box.screen);
    EXPECT_NE(std::wstring::npos, told.find(L"verify your connection")) << "the box said: " << told;
    // the mark stands above the text, in the middle of the box: its yellow shows there
    const int width = box.client.right - box.client.left;
    // Looks at a square of 32 by 32 pixels centred across the box: with a width of 400, x runs
    // from 184 to 215 and y from 58 to 89. More than 30 of these 1024 pixels must be yellow, which
    // leaves room for the mark's other colours and its edges.
    int marked = 0;
    for (int y = 58; y < 90; ++y)
        for (int x = (width - 32) / 2; x < (width + 32) / 2; ++x) {
            const COLORREF c = box.On_Screen(x, y);
            // Yellow means much red and green with little blue: (255, 200, 0) counts, while white
            // fails on its blue and black on its red. The comparison adds 1 or 0.
            marked += GetRValue(c) > 150 && GetGValue(c) > 120 && GetBValue(c) < 100;
        }
    EXPECT_GT(marked, 30) << "the failure's box shows no warning mark";
    box.screen->Save(TestPaths::Executable_Folder() + L"\\bug_report_send_failed.png");
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    dialog.DestroyWindow();
}

// In crash mode the report is up before the dump is written: it says how far the dump has
// come, and Send is off (and sends nothing) until the dump has ended, whole or not.
TEST(BugReportDialog, TheCrashReportShowsAtOnceAndFollowsTheDumpUntilItCanBeSent)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"hk_crash_dump_progress");
    const std::wstring path = folder + L"\\crash.dmp";
    ASSERT_TRUE(TestPaths::Write_File(path, std::string(3000, 'd')));
    // Declared before the dialog, which is given its address, so that it is destroyed after the
    // dialog.
    Crash_Dump_Progress progress(path);
    Test_Bug_Report dialog(BUG_MODE_CRASH, nullptr, nullptr);
    // Handed over before Create, so that the window can show the state of the dump from its first
    // moment.
    dialog.Set_Dump_Progress(&progress);
    dialog.send_result = true;
    ASSERT_TRUE(dialog.Create(IDD_BUG_REPORT, nullptr));
    dialog.ShowWindow(SW_SHOW);
    TestMessages::Pump();
    EXPECT_TRUE(progress.Shown()) << "the crash path would not know the window is up";
    HWND line = ::GetDlgItem(dialog.m_hWnd, IDC_BUG_DUMP_PROGRESS), send = ::GetDlgItem(dialog.m_hWnd, IDC_BUG_SEND);
    EXPECT_TRUE(::IsWindowVisible(line));
    // The file has 3000 bytes, which is 2.93 KB and is shown rounded as 3 KB.
    EXPECT_EQ(Text_Of(dialog.m_hWnd, IDC_BUG_DUMP_PROGRESS), L"Writing the memory dump for the report: 3 KB so far...");
    EXPECT_FALSE(::IsWindowEnabled(send));
    // Calls the method directly, past the disabled button, to show that Send_Report itself refuses
    // while the dump is being written. send_result is true, so only the count can tell.
    dialog.Send_Report();
    EXPECT_EQ(0, dialog.sends) << "sent without the dump";
    // the line follows the file as it grows
    ASSERT_TRUE(TestPaths::Write_File(path, std::string(2 * 1024 * 1024 + 200 * 1024, 'd')));
    // Pumps messages until the line shows the text or 5 seconds have gone by. The wait ends after
    // 20 ms even without a message, so the time limit is checked regularly, and the unsigned
    // subtraction stays right when the tick count wraps. It returns the text last shown, so a
    // failure prints what was there instead.
    auto pump_until = [&](const std::wstring &text) {
        for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 5000 && Text_Of(dialog.m_hWnd,
                                                                                            IDC_BUG_DUMP_PROGRESS) != text;)
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            TestMessages::Pump();
        }
        return Text_Of(dialog.m_hWnd, IDC_BUG_DUMP_PROGRESS);
    };
    // The file now holds 2 * 1048576 + 204800 = 2301952 bytes, that is 2.195 MB, shown as 2.2 MB.
    // From a megabyte on, the line has one decimal, unlike the whole kilobytes before.
    EXPECT_EQ(pump_until(L"Writing the memory dump for the report: 2.2 MB so far..."),
              L"Writing the memory dump for the report: 2.2 MB so far...");
    // Growth alone must not enable Send; only Finish does, as the checks after it show.
    EXPECT_FALSE(::IsWindowEnabled(send));
    TestPictures::Save_Client(dialog.m_hWnd, TestPaths::Executable_Folder() + L"\\bug_report_dump_writing.png");
    progress.Finish(true);
    EXPECT_EQ(pump_until(L"The memory dump for the report is written (2.2 MB)."),
              L"The memory dump for the report is written (2.2 MB).");
    EXPECT_TRUE(::IsWindowEnabled(send));
    dialog.Send_Report();
    EXPECT_EQ(1, dialog.sends);
    dialog.DestroyWindow();

    // a dump that could not be written: the report goes without it
    Crash_Dump_Progress failed(folder + L"\\none.dmp");
    // Finished before the dialog exists, so the dialog must pick up the end from the state it
    // finds and not from a change. A single pump is therefore enough here.
    failed.Finish(false);
    Test_Bug_Report without(BUG_MODE_CRASH, nullptr, nullptr);
    without.Set_Dump_Progress(&failed);
    ASSERT_TRUE(without.Create(IDD_BUG_REPORT, nullptr));
    TestMessages::Pump();
    EXPECT_EQ(Text_Of(without.m_hWnd, IDC_BUG_DUMP_PROGRESS),
              L"The memory dump could not be written; the report can be sent without it.");
    // Failure also ends the wait: were Send tied to a successful dump, a crash whose dump failed
    // could not be reported at all.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(without.m_hWnd, IDC_BUG_SEND)));
    without.DestroyWindow();

    // a report of a caught exception writes no dump and says nothing of one
    Test_Language language(1);
    Test_Bug_Report exception(BUG_MODE_EXCEPTION, &language, nullptr);
    ASSERT_TRUE(exception.Create(IDD_BUG_REPORT, nullptr));
    // The dialog has to be shown for the next check to mean something: IsWindowVisible is false
    // for every child of a hidden window.
    exception.ShowWindow(SW_SHOW);
    TestMessages::Pump();
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(exception.m_hWnd, IDC_BUG_DUMP_PROGRESS)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(exception.m_hWnd, IDC_BUG_SEND)));
    exception.DestroyWindow();
    TestPaths::Remove_Tree(folder);
}

// One way to end the modal dialog: the WM_COMMAND parameter to post, what the replaced Send
// returns, and the result DoModal must give.
struct Modal_Case {
    WPARAM command;
    bool send_result;
    INT_PTR expected;
};
// A timer callback has no parameter for the caller's data, so the running case reaches
// Press_Buttons through this pointer. It must be set before the timer starts and stay valid until
// DoModal returns.
const Modal_Case *current_case = nullptr;

// Runs from the message loop of DoModal, since the test itself is blocked there. It ends its timer
// first, so the buttons are pressed once for each case.
VOID CALLBACK Press_Buttons(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    // Finds the dialog by its caption, so the cases must run with a language whose caption is
    // exactly this text.
    HWND report = ::FindWindowW(nullptr, L"Send bug report");
    // Enter (IDOK) and Alt+F4 first: neither may end the dialog
    ::SendMessageW(report, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ::SendMessageW(report, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The low word of the command is the control's id. The button is posted, unlike the two
    // messages sent above, so those are fully handled before it and it arrives after this callback
    // has returned.
    HWND button = ::GetDlgItem(report, LOWORD(current_case->command));
    ::PostMessageW(report, WM_COMMAND, current_case->command, reinterpret_cast<LPARAM>(button));
}

TEST(BugReportDialog, ModalResultsOfTheButtonsAndKeys)
{
    // Continue and a successful send both give 0, closing the program gives 1, and IDCANCEL, which
    // is what the Escape key sends, gives 2.
    const Modal_Case cases[] = {
        {MAKEWPARAM(IDC_BUG_CLOSE_PROGRAM, BN_CLICKED), false, 1},
        {MAKEWPARAM(IDC_BUG_CONTINUE, BN_CLICKED), false, 0},
        {MAKEWPARAM(IDC_BUG_SEND, BN_CLICKED), true, 0},
        {MAKEWPARAM(IDCANCEL, BN_CLICKED), false, 2},
    };
    for (const Modal_Case &test : cases) {
        Test_Language language(1);
        Test_Bug_Report dialog(BUG_MODE_EXCEPTION, &language, nullptr);
        dialog.send_result = test.send_result;
        // Set ahead of the timer below, whose callback reads it.
        current_case = &test;
        ::SetTimer(nullptr, 0, 200, Press_Buttons);
        EXPECT_EQ(test.expected, dialog.DoModal()) << LOWORD(test.command);
    }
}
}

namespace {
// Shared with the timer callback, which cannot be given them: the window it must pass over, and
// the caption it found.
HWND report_window = nullptr;
std::wstring details_caption;

// Runs every 100 ms inside the modal loop of Show_Details, reads the caption of the details dialog
// and cancels it, which lets Show_Details return.
VOID CALLBACK Read_Details_Caption(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            // Room for 15 characters is enough for the dialog class; a longer class name is cut,
            // and cannot equal the short name compared below.
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            // The report is a dialog of the same class on the same thread, so it has to be left
            // out by its handle. Hidden dialogs are passed over too.
            if (window != report_window && std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
                *reinterpret_cast<HWND *>(out) = window;
                // FALSE ends the enumeration at the first match; TRUE goes on to the next window.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // The details are not up yet: the timer is left running, so the next tick looks again.
    if (!found)
        return;
    ::KillTimer(nullptr, id);
    wchar_t text[128] = {};
    ::GetWindowTextW(found, text, 128);
    // Stored before the cancel is posted. Posting lets this callback return before the dialog
    // ends.
    details_caption = text;
    ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
}

// The report's and its details' captions are the user's language's; crash mode keeps the
// template's.
TEST(BugReportDialog, TheCaptionsFollowTheLanguage)
{
    struct Case {
        int language;
        const wchar_t *caption, *details;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_ENGLISH, L"Send bug report", L"Report Info"},
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"Envoyer un rapport de bogue", L"Informations du rapport"},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"Fehlerbericht senden", L"Berichtsinformationen"},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Invia segnalazione di errore", L"Informazioni sulla segnalazione"},
    };
    for (const Case &c : cases) {
        // Adds the language's number to every failure in this round, as the checks are the same
        // for all rows.
        SCOPED_TRACE(c.language);
        Test_Language language(c.language);
        Test_Bug_Report dialog(BUG_MODE_EXCEPTION, &language, nullptr);
        ASSERT_TRUE(dialog.Create(IDD_BUG_REPORT, nullptr));
        TestMessages::Pump();
        wchar_t caption[128] = {};
        ::GetWindowTextW(dialog.m_hWnd, caption, 128);
        EXPECT_EQ(std::wstring(caption), c.caption);
        report_window = dialog.m_hWnd;
        // Emptied for each language, so that a details dialog that never appeared cannot pass with
        // the caption of the row before.
        details_caption.clear();
        // Started before Show_Details, which blocks until the callback cancels the dialog. The
        // KillTimer after it is for the case that no dialog was found; when the callback has
        // already ended the timer, it merely fails.
        UINT_PTR timer = ::SetTimer(nullptr, 0, 100, Read_Details_Caption);
        dialog.Show_Details();
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(details_caption, c.details);
        dialog.DestroyWindow();
    }
    // With no language object there is nothing to translate from, so the caption must be the
    // template's.
    Test_Bug_Report crash(BUG_MODE_CRASH, nullptr, nullptr);
    ASSERT_TRUE(crash.Create(IDD_BUG_REPORT, nullptr));
    wchar_t caption[128] = {};
    ::GetWindowTextW(crash.m_hWnd, caption, 128);
    EXPECT_EQ(std::wstring(caption), L"Send bug report");
    crash.DestroyWindow();
}

// A report sends the log's last entries alone, and of a clean's lists of removed files and
// cookies only how many names there were: the names tell the user's files and the sites
// visited. The profile folder goes as "%USERPROFILE%".
TEST(BugReportContent, TheLogIsSentWithoutTheNamesOfRemovedFiles)
{
    const std::string start_bytes = CProgramLog::Entry_Start;
    // Entry_Start is a byte string while the lines are wide, so it is widened character by
    // character. A line that begins with it opens a new log entry.
    const std::wstring start = std::wstring(start_bytes.begin(), start_bytes.end()) + L"10/00/00 01-01-2026";
    std::vector<std::wstring> lines;
    // Sixty entries of three lines each, and the list below adds four more, 64 in all. With a
    // limit of 50 the first 14 fall away, entries 0 to 13, so "entry 14" is the oldest one kept.
    for (int i = 0; i < 60; ++i)
        for (const std::wstring &line : {start, std::wstring(L"Old"), L"entry " + std::to_wstring(i)})
            lines.push_back(line);
    // Covers the ways a name gets into the log: lists of files and cookies, a single path at the
    // end of a message, and a path under the profile folder that is not a removed file.
    for (const wchar_t *line :
         {start.c_str(), L"Remove File", L"List to remove:", L"C:\\Users\\Ann\\Documents\\secret plan.doc",
          L"C:\\Users\\Ann\\AppData\\Local\\Temp\\x.tmp", start.c_str(), L"Remove Cookies", L"List to remove:",
          L"ann@visited-site.example[1].txt", start.c_str(), L"File cleaner",
          L"Not removed, it is no longer the file that was found: C:\\Users\\Ann\\diary.txt", start.c_str(),
          L"Registry", L"Read c:\\users\\ann\\ntuser.dat"})
        lines.push_back(line);
    // The folder is given as "C:\\Users\\Ann" while the last line has it in lower case, so it must
    // be found without regard to case.
    const std::wstring excerpt = Bug_Report_Content::Log_Excerpt(lines, L"C:\\Users\\Ann", 50);
    for (const wchar_t *left_out : {L"secret plan", L"x.tmp", L"visited-site", L"diary", L"Ann", L"ann", L"entry 13"})
        EXPECT_EQ(std::wstring::npos, excerpt.find(left_out)) << std::string(excerpt.begin(), excerpt.end());
    // The count covers the lines from "List to remove:" to the start of the next entry: two for
    // the files, one for the cookies. The title and the heading stay, so the reader still sees
    // what the clean did.
    for (const wchar_t *kept : {L"Remove File\r\nList to remove:\r\n(names left out: 2)\r\n",
                                L"Remove Cookies\r\nList to remove:\r\n(names left out: 1)\r\n",
                                L"entry 59\r\n", L"entry 14\r\n", L"Read %USERPROFILE%\\ntuser.dat\r\n"})
        EXPECT_NE(std::wstring::npos, excerpt.find(kept)) << std::string(kept, kept + wcslen(kept));
}

// The dialog's details show what is sent, and what is sent of the program's own log holds no
// name of a file the clean removed.
TEST(BugReportDialog, TheReportHoldsNoRemovedFileName)
{
    CProgramLog *log = GetProgramLog();
    // Without an enabled log the entries below would not be written, and the check for the missing
    // name would pass without proving anything.
    ASSERT_TRUE(log->Is_Enabled());
    // WriteEntry opens an entry and WriteLine adds a name to its list. The "Report" entry that
    // follows ends the list, so exactly one name is counted as left out and the later text is
    // kept.
    log->WriteEntry(L"Remove File", L"List to remove:");
    log->WriteLine(L"C:\\hk-report\\removed-file-name.txt");
    log->WriteEntry(L"Report", L"after the clean");
    Test_Language language(1);
    Test_Bug_Report dialog(BUG_MODE_EXCEPTION, &language, nullptr);
    dialog.Set_Report_Text(L"the failure");
    ASSERT_TRUE(dialog.Create(IDD_BUG_REPORT, nullptr));
    TestMessages::Pump();
    const std::wstring details = dialog.Details_Text();
    EXPECT_EQ(std::wstring::npos, details.find(L"removed-file-name")) << std::string(details.begin(), details.end());
    // Shows that the list did reach the report and was shortened there; the missing name alone
    // could also mean that the log was not included.
    EXPECT_NE(std::wstring::npos, details.find(L"(names left out: 1)"));
    EXPECT_NE(std::wstring::npos, details.find(L"after the clean"));
    EXPECT_NE(std::wstring::npos, details.find(L"the failure"));
    dialog.DestroyWindow();
}
