// Dialogs from the resource templates: modal end codes, the owner rule, data exchange,
// the pre-translate walk of every loop, and exceptions that leave a handler.
#include <gtest/gtest.h>

#include "CXTPReportControl.h"
#include "Framework.h"
#include "HandlerException.h"
#include "TestResources.h"
#include "resource.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {
// InitInstance does nothing unless runDialog is set, so only the test of AfxWinMain gets a main
// dialog.
class TestApp : public CWinApp {
public:
    bool runDialog = false;
    INT_PTR dialogResult = 0;
    BOOL InitInstance() override;
};
// AfxGetApp hands out this object. Tests that need an owner for their dialogs put a window into
// its m_pMainWnd and take it out again before they destroy that window, or later dialogs would get
// an owner that is gone.
TestApp application;
// the test template holds a report control
const bool report_class = CXTPReportControl::RegisterWindowClass();

// A modal test dialog that presses its own buttons from a timer, so no test waits for a person.
class AutoDialog : public CDialog {
public:
    // OnInitDialog starts a timer of 10 milliseconds, and OnTimer ends the dialog in the way the
    // fields below choose. They are looked at in a fixed order: throwInTimer, destroyInTimer,
    // endCode, then press. The first that applies decides.
    explicit AutoDialog(CWnd *parent = nullptr) : CDialog(IDD_FRAMEWORK_TEST, parent) {}

    UINT press = IDOK;       // the button the timer clicks
    // -2 means not set, so it cannot be used as an end code here.
    int endCode = -2;        // when set, the timer calls EndDialog with it instead
    bool endInInit = false;
    bool throwInTimer = false;
    bool throwInInit = false;
    bool destroyInTimer = false;
    bool throwInDestroy = false;
    CString text = L"from member";
    CEdit edit;
    // Taken down while the dialog is open, since its window is gone when DoModal returns.
    HWND ownerSeen = nullptr;
    // Starts as true, so a test that expects false also proves that OnInitDialog got as far as
    // looking.
    bool ownerEnabledInside = true;
    bool shownBeforeEnd = false;

    void DoDataExchange(CDataExchange *exchange) override
    {
        DDX_Control(exchange, IDC_TEST_EDIT, edit);
        // Works both ways: the member fills the control at the start, and OK brings the typed text
        // back. Cancel leaves the member as it was.
        DDX_Text(exchange, IDC_TEST_EDIT, text);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (throwInInit)
            throw std::logic_error("init failed");
        ownerSeen = ::GetWindow(m_hWnd, GW_OWNER);
        // Without an owner this is false as well, so a test that relies on it needs a main window.
        ownerEnabledInside = ownerSeen && ::IsWindowEnabled(ownerSeen);
        // Returns before the timer is set, so OnTimer never runs and shownBeforeEnd stays false.
        if (endInInit) {
            EndDialog(7);
            return TRUE;
        }
        SetTimer(1, 10);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override
    {
        // A timer repeats until it is killed. It goes first, so that no way out of this handler,
        // an exception included, leaves it running.
        KillTimer(id);
        // Noted before any of the endings below, while the window is sure to exist.
        shownBeforeEnd = IsWindowVisible();
        if (throwInTimer)
            throw std::runtime_error("handler failed");
        if (destroyInTimer) {
            DestroyWindow();
            return;
        }
        if (endCode != -2) {
            EndDialog(endCode);
            return;
        }
        // as a user would: type, then press the button
        edit.SetWindowText(L"typed");
        ::SendMessageW(::GetDlgItem(m_hWnd, static_cast<int>(press)), BM_CLICK, 0, 0);
    }
    void OnDestroy() override
    {
        // The base class does its part before the exception leaves the handler.
        CDialog::OnDestroy();
        if (throwInDestroy)
            throw std::runtime_error("destroy failed");
    }
};

class Owner : public CWnd {
};

BOOL TestApp::InitInstance()
{
    if (!runDialog)
        return FALSE;
    AutoDialog dialog;
    dialog.press = IDCANCEL;
    // The dialog is a local object, so the pointer to it is cleared again before it goes out of
    // scope.
    m_pMainWnd = &dialog;
    dialogResult = dialog.DoModal();
    m_pMainWnd = nullptr;
    // AfxWinMain is expected to return this 3, although InitInstance returns FALSE.
    m_exitCode = 3;
    // a dialog-based program ends when its main dialog has closed
    return FALSE;
}

class Missing_Control_Dialog : public CDialog {
public:
    Missing_Control_Dialog() : CDialog(IDD_FRAMEWORK_TEST) {}
    CEdit edit;
    // The template has no control 4711, so the binding fails while the dialog is being set up.
    void DoDataExchange(CDataExchange *exchange) override { DDX_Control(exchange, 4711, edit); }
};
}

TEST(Application, InitialisationRunsTheMainDialogAndEnds)
{
    application.runDialog = true;
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), L"-scan", SW_SHOW), 3);
    EXPECT_EQ(application.dialogResult, IDCANCEL);
    EXPECT_STREQ(application.m_lpCmdLine, L"-scan");
    EXPECT_EQ(AfxGetApp(), &application);
    // The object is shared by the whole program, so the flag goes back for the tests that follow.
    application.runDialog = false;
}

// Puts a recording display in place of the error box for one test.
class Recorded_Error_Boxes {
public:
    std::vector<std::wstring> texts;
    Recorded_Error_Boxes()
    {
        // The display keeps a pointer to this object, so the destructor must take it out before
        // the texts are gone.
        ErrorBox::Set_Display([this](HWND, const wchar_t *text) { texts.push_back(text); });
    }
    ~Recorded_Error_Boxes() { ErrorBox::Set_Display(nullptr); }
};

TEST(Dialog, BindingAMissingControlFailsClearly)
{
    Recorded_Error_Boxes boxes;
    Missing_Control_Dialog dialog;
    // The error is told once in the error box and then as -1; it does not reach the caller as an
    // exception.
    EXPECT_EQ(dialog.DoModal(), -1) << "a dialog that could not set itself up is not shown";
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"The dialog has no control 4711"});
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(Dialog, TheFrameworksErrorInAHandlerShowsTheErrorBoxAndTheLoopGoesOn)
{
    class Failing_Dialog : public AutoDialog {
    public:
        void OnTimer(UINT_PTR id) override
        {
            // Timer 1 is the one AutoDialog starts. It sets timer 2 and then throws; timer 2 goes
            // on to AutoDialog::OnTimer, which types and presses OK. IDOK and "typed" therefore
            // prove that the loop outlived the exception.
            if (id == 1) {
                KillTimer(id);
                // pressed after the failure: the dialog must still be running then
                SetTimer(2, 10);
                throw CInvalidArgException(L"The value is not a date");
            }
            AutoDialog::OnTimer(id);
        }
    };
    Recorded_Error_Boxes boxes;
    Failing_Dialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"The value is not a date"});
    EXPECT_EQ(dialog.text, CString(L"typed"));
}

namespace {
// A timer callback is given no pointer of the caller's, so the text travels through this variable.
std::wstring seen_box_text;

// closes the thread's message box once it is there, keeping its text
void CALLBACK Close_Box(HWND, UINT, UINT_PTR id, DWORD)
{
    // #32770 is the window class of all dialogs, message boxes among them. If no such window with
    // an OK button is found, the timer stays and the next tick looks again.
    HWND box = ::FindWindowW(L"#32770", nullptr);
    if (box && ::GetDlgItem(box, IDOK)) {
        wchar_t text[200] = {};
        ::GetDlgItemTextW(box, 0xFFFF, text, 200);
        seen_box_text = text;
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        ::KillTimer(nullptr, id);
    }
}
}

TEST(Dialog, TheErrorBoxIsAMessageBox)
{
    seen_box_text.clear();
    // The timer belongs to the thread and to no window. ReportError blocks until the box closes,
    // and meanwhile the box's own message loop runs the callback.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &Close_Box);
    CInvalidArgException(L"Nothing to remove").ReportError();
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(seen_box_text, L"Nothing to remove");

    // Room for seven characters and the closing null: "Unknown" fits exactly, and the rest of the
    // text is dropped.
    wchar_t buffer[8];
    EXPECT_TRUE(CException(L"Unknown Exception").GetErrorMessage(buffer, 8));
    EXPECT_STREQ(buffer, L"Unknown") << "cut to the buffer";
    // An exception without a text says so by its result.
    EXPECT_FALSE(CException().GetErrorMessage(buffer, 8));
}

TEST(Dialog, ModalDialogReturnsTheEndCodeOfItsButtons)
{
    struct Case {
        UINT press;
        int endCode;
        INT_PTR expected;
        const wchar_t *textAfter;
    } cases[] = {
        {IDOK, -2, IDOK, L"typed"},           // OK saves the controls into the members
        {IDCANCEL, -2, IDCANCEL, L"from member"},
        {0, 42, 42, L"from member"},          // a handler's own end code
    };
    // In the third row endCode is set, so OnTimer calls EndDialog(42) before it comes to typing or
    // pressing; press is not used there.
    for (const Case &test : cases) {
        AutoDialog dialog;
        dialog.press = test.press;
        dialog.endCode = test.endCode;
        EXPECT_EQ(dialog.DoModal(), test.expected);
        EXPECT_EQ(dialog.text, CString(test.textAfter));
        EXPECT_TRUE(dialog.shownBeforeEnd);
        EXPECT_EQ(dialog.m_hWnd, nullptr) << "the dialog is gone after DoModal";
    }
}

TEST(Dialog, OwnerIsTheMainWindowAndIsDisabledMeanwhile)
{
    Owner mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    application.m_pMainWnd = &mainWindow;
    {
        AutoDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.ownerSeen, mainWindow.m_hWnd);
        // A modal dialog disables its owner. The check after the block shows that the owner was
        // enabled again.
        EXPECT_FALSE(dialog.ownerEnabledInside);
    }
    EXPECT_TRUE(mainWindow.IsWindowEnabled());

    // a child as parent: the owner is its top-level window
    CStatic child;
    // Only a top-level window can own another, so a dialog given this child has to climb to the
    // main window.
    ASSERT_TRUE(child.Create(L"", WS_CHILD, CRect(0, 0, 10, 10), &mainWindow));
    {
        AutoDialog dialog(&child);
        dialog.DoModal();
        EXPECT_EQ(dialog.ownerSeen, mainWindow.m_hWnd);
    }
    application.m_pMainWnd = nullptr;
    mainWindow.DestroyWindow();
}

TEST(Dialog, ModalDialogDestroyedWithoutEndDialogEndsItsLoopAndFreesTheOwner)
{
    Owner mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    application.m_pMainWnd = &mainWindow;
    {
        AutoDialog dialog;
        // DestroyWindow takes the window away without an end code. The loop has to notice this by
        // itself, or DoModal would never return.
        dialog.destroyInTimer = true;
        dialog.DoModal();
        EXPECT_FALSE(dialog.ownerEnabledInside);
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
    EXPECT_TRUE(mainWindow.IsWindowEnabled());
    application.m_pMainWnd = nullptr;
    mainWindow.DestroyWindow();
}

TEST(Dialog, EndDialogInsideOnInitDialogEndsBeforeTheLoop)
{
    AutoDialog dialog;
    dialog.endInInit = true;
    // The end code given during initialisation is kept and returned, though the dialog was never
    // shown.
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_FALSE(dialog.shownBeforeEnd);
}

TEST(Dialog, MissingTemplateGivesMinusOne)
{
    // No template has these ids: a modal dialog reports that as -1, a modeless one as false.
    CDialog dialog(4242);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Create(4243));
}

TEST(Dialog, ExceptionInAHandlerReachesTheCallerOfTheLoop)
{
    Owner mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    application.m_pMainWnd = &mainWindow;
    {
        AutoDialog dialog;
        dialog.throwInTimer = true;
        // A standard exception is treated unlike the framework's own: it gets no error box and no
        // second chance, but ends the loop and comes out of DoModal.
        EXPECT_THROW(dialog.DoModal(), std::runtime_error);
        EXPECT_EQ(dialog.m_hWnd, nullptr) << "the dialog was destroyed on the way out";
        EXPECT_TRUE(mainWindow.IsWindowEnabled()) << "the owner came back";
    }
    {
        AutoDialog dialog;
        dialog.throwInInit = true;
        // The same holds before the loop has begun, when OnInitDialog itself throws.
        EXPECT_THROW(dialog.DoModal(), std::logic_error);
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        EXPECT_TRUE(mainWindow.IsWindowEnabled());
    }
    {
        // destroyed on the way out of its loop, the dialog fails once more: the caller
        // gets the first failure, and the second is left to no later dialog
        AutoDialog dialog;
        dialog.throwInTimer = true;
        dialog.throwInDestroy = true;
        std::string caught;
        // Both failures are of type std::runtime_error, so only the text tells which one arrived;
        // EXPECT_THROW could not.
        try {
            dialog.DoModal();
        } catch (const std::runtime_error &error) {
            caught = error.what();
        }
        EXPECT_EQ(caught, "handler failed");
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
    {
        // a dialog that ends well and then fails while it goes: its caller hears of it
        AutoDialog dialog;
        dialog.throwInDestroy = true;
        EXPECT_THROW(dialog.DoModal(), std::runtime_error);
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        EXPECT_TRUE(mainWindow.IsWindowEnabled());
    }
    // the next dialog runs normally
    AutoDialog dialog;
    // Had one of the failures above been left waiting, it would come out here.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    application.m_pMainWnd = nullptr;
    mainWindow.DestroyWindow();
}

namespace {
// Throws without calling BeginPaint, so the handler itself leaves the window still marked as
// needing paint.
class FailingPaint : public CWnd {
public:
    int paints = 0;
    void OnPaint() override
    {
        ++paints;
        throw std::runtime_error("paint failed");
    }
};
}

TEST(Dialog, AWindowWhosePaintFailsAsksForNoFurtherPaint)
{
    FailingPaint window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"paint", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 40), nullptr, 0));
    // The window is created visible and may have been painted by then; only the paint asked for
    // below is to count.
    window.paints = 0;
    ::InvalidateRect(window.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(window.m_hWnd);
    // UpdateWindow sends WM_PAINT straight to the window, so the one call has been made before any
    // loop runs.
    EXPECT_EQ(window.paints, 1);
    // a loop that is not ours (a message box, a menu) would otherwise paint it for ever
    EXPECT_FALSE(::GetUpdateRect(window.m_hWnd, nullptr, FALSE));
    // Windows makes up a WM_PAINT for as long as part of the window is invalid, so an empty answer
    // shows that the region was cleared.
    MSG message;
    EXPECT_FALSE(::PeekMessageW(&message, window.m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE));
    // the failure still waits for the loop that carries it out
    EXPECT_THROW(HandlerException::Rethrow_Pending(), std::runtime_error);
    window.DestroyWindow();
}

namespace {
// Windows on the way add their names here as they see a message, so the order of the entries is
// the order of the walk. It is shared by the tests and must be cleared before each run.
std::vector<std::wstring> walk;
const UINT WM_TEST_WALK = WM_APP + 7;

// Lets through only the two messages that HostDialog posts. Paint, timer and mouse messages take
// the same way and would make the record depend on chance.
bool Is_Walked(const MSG *message)
{
    return message->message == WM_TEST_WALK || (message->message == WM_KEYDOWN && message->wParam == 'Q');
}

class WalkEdit : public CEdit {
public:
    BOOL PreTranslateMessage(MSG *message) override
    {
        if (Is_Walked(message))
            walk.push_back(message->message == WM_KEYDOWN ? L"edit key" : L"edit");
        // FALSE hands the message on to the next window up.
        return FALSE;
    }
};

class Page : public CDialog {
public:
    Page() : CDialog(IDD_FRAMEWORK_PAGE) {}
    WalkEdit edit;
    bool swallow = false;
    void DoDataExchange(CDataExchange *exchange) override { DDX_Control(exchange, IDC_PAGE_EDIT, edit); }
    BOOL PreTranslateMessage(MSG *message) override
    {
        if (Is_Walked(message)) {
            walk.push_back(message->message == WM_KEYDOWN ? L"page key" : L"page");
            // TRUE means the message has been dealt with: no window further up sees it.
            if (swallow)
                return TRUE;
        }
        return CDialog::PreTranslateMessage(message);
    }
};

class HostDialog : public AutoDialog {
public:
    Page page;
    BOOL OnInitDialog() override
    {
        // This starts the timer that ends the dialog. Windows delivers posted messages ahead of
        // WM_TIMER, so both messages below are walked before the end comes.
        AutoDialog::OnInitDialog();
        page.Create(IDD_FRAMEWORK_PAGE, this);
        page.ShowWindow(SW_SHOW);
        ::PostMessageW(page.edit.m_hWnd, WM_TEST_WALK, 0, 0);
        ::PostMessageW(page.edit.m_hWnd, WM_KEYDOWN, 'Q', 0);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG *message) override
    {
        if (Is_Walked(message))
            walk.push_back(message->message == WM_KEYDOWN ? L"host key" : L"host");
        return AutoDialog::PreTranslateMessage(message);
    }
    void OnTimer(UINT_PTR id) override
    {
        KillTimer(id);
        // Ends the dialog directly instead of typing and pressing as AutoDialog does, so no
        // further input is made.
        EndDialog(IDOK);
    }
};
}

TEST(Dialog, ModalLoopWalksPreTranslateFromTheTargetUp)
{
    walk.clear();
    HostDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // a key is taken by the innermost dialog's keyboard handling, so it stops at the page
    EXPECT_EQ(walk, (std::vector<std::wstring>{L"edit", L"page", L"host", L"edit key", L"page key"}));

    // a window on the way that takes the message stops the walk
    walk.clear();
    HostDialog stopping;
    stopping.page.swallow = true;
    stopping.DoModal();
    // Compared with the first run only "host" is missing: the page took the test message. The key
    // had stopped at the page before, so its entries are the same.
    EXPECT_EQ(walk, (std::vector<std::wstring>{L"edit", L"page", L"edit key", L"page key"}));
}

TEST(Dialog, AModelessDialogHiddenByItsCancelHearsItsHiding)
{
    class Modeless : public CDialog {
    public:
        // One entry for each WM_SHOWWINDOW, so a hiding that went unannounced would leave only the
        // TRUE.
        std::vector<BOOL> shows;
        void OnShowWindow(BOOL show, UINT status) override
        {
            shows.push_back(show);
            CDialog::OnShowWindow(show, status);
        }
    } dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    dialog.ShowWindow(SW_SHOW);
    // The same message a click on Cancel gives. Here no modal loop waits for an end code, and the
    // window is only hidden, so the test has to destroy it itself.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, IDCANCEL)));
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.shows, (std::vector<BOOL>{TRUE, FALSE}));
    EXPECT_NE(dialog.m_hWnd, nullptr) << "hidden, not destroyed";
    dialog.DestroyWindow();
}

TEST(Dialog, TheMainWindowOfAnotherThreadOwnsNoDialog)
{
    Owner mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    application.m_pMainWnd = &mainWindow;
    EXPECT_EQ(CDialog::GetSafeOwner(nullptr), mainWindow.m_hWnd);
    // A value that no lookup would give: finding null afterwards proves that the worker stored its
    // answer.
    HWND fromWorker = reinterpret_cast<HWND>(1);
    std::thread worker([&] { fromWorker = CDialog::GetSafeOwner(nullptr); });
    // The result may be read only after the join. This thread handles no messages while it waits,
    // so the lookup in the worker must not depend on an answer from the main window.
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
    application.m_pMainWnd = nullptr;
    mainWindow.DestroyWindow();
}
