// Message maps, virtual handlers, Default(), reflection to controls, the handle map and
// subclassing at creation, on real windows of the private display.
#include <gtest/gtest.h>
#include "TestMessages.h"

#include "Framework.h"
#include "TestResources.h"
#include "resource.h"

#include "WindowHandleMap.h"

#include <string>
#include <thread>
#include <vector>

namespace {
const UINT WM_TEST_PING = WM_USER + 2;  // DM_REPOSITION's value: a map entry must win
// Both test messages sit in the WM_USER range, where Windows gives the values no common meaning,
// so a test window's answer to them comes from the map entries below.
const UINT WM_TEST_BASE = WM_USER + 50;

using TestMessages::Pump;

class BaseWindow : public CWnd {
public:
    // Records which base handlers ran. A derived entry that failed to shadow the base's would show
    // up here as "base ping" as well as in the returned value.
    std::vector<std::wstring> log;
    LRESULT On_Base(WPARAM, LPARAM) { log.push_back(L"base"); return 1; }
    LRESULT On_Shadowed(WPARAM, LPARAM) { log.push_back(L"base ping"); return 2; }
    DECLARE_MESSAGE_MAP()
};

// The second argument names the class whose map is searched when this one has no matching entry.
// TestWindow's map names BaseWindow in turn, which is how WM_TEST_BASE gets from a TestWindow to
// On_Base.
BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
    ON_MESSAGE(WM_TEST_BASE, On_Base)
    ON_MESSAGE(WM_TEST_PING, On_Shadowed)
END_MESSAGE_MAP()

class TestWindow : public BaseWindow {
public:
    int created = 0;
    int timers = 0;
    int clicks = 0;
    int command = 0;
    int notified = 0;
    // The sum depends on both parameters and on the return value, so 3 and 4 coming back as 7
    // shows that all three pass through the map unchanged.
    LRESULT On_Ping(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam + lParam); }
    void On_Button() { ++clicks; }
    void On_Menu() { ++command; }
    // The answer to a notification goes out through result. Deriving it from idFrom shows that the
    // header arrived intact: control 88 gives 880.
    void On_Custom_Notify(NMHDR *header, LRESULT *result)
    {
        ++notified;
        *result = static_cast<LRESULT>(header->idFrom) * 10;
    }
    int OnCreate(LPCREATESTRUCTW create) override
    {
        ++created;
        return CWnd::OnCreate(create);
    }
    // Adds the id instead of 1, so the total tells which timer fired and how often: one tick of
    // timer 5 gives 5, a second would give 10. A Windows timer repeats until it is killed, hence
    // the KillTimer in the handler.
    void OnTimer(UINT_PTR id) override
    {
        timers += static_cast<int>(id);
        KillTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestWindow, BaseWindow)
    ON_MESSAGE(WM_TEST_PING, On_Ping)
    ON_BN_CLICKED(77, On_Button)
    ON_COMMAND(501, On_Menu)
    ON_NOTIFY(NM_CLICK, 88, On_Custom_Notify)
END_MESSAGE_MAP()

class CountingButton : public CButton {
public:
    // These counters tell apart the ways an object meets its window: created counts WM_CREATE
    // reaching it, presubclassed counts the hook run when it is bound, drawn counts owner-draw
    // requests handed to it.
    int created = 0;
    int presubclassed = 0;
    int drawn = 0;
    int OnCreate(LPCREATESTRUCTW create) override
    {
        ++created;
        return CButton::OnCreate(create);
    }
    void PreSubclassWindow() override { ++presubclassed; }
    void DrawItem(LPDRAWITEMSTRUCT) override { ++drawn; }
};
}

TEST(MessageMap, EntriesAnswerBeforeTheBaseAndBeforeTheSystem)
{
    TestWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"map", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    EXPECT_EQ(window.created, 1);

    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } cases[] = {
        {WM_TEST_PING, 3, 4, 7},  // derived entry shadows the base's
        {WM_TEST_BASE, 0, 0, 1},  // base entry still reached
    };
    for (const Case &test : cases)
        EXPECT_EQ(window.SendMessage(test.message, test.wParam, test.lParam), test.expected) << test.message;
    // Exactly one entry: the ping was answered by the derived class without the base handler
    // running as well.
    EXPECT_EQ(window.log, std::vector<std::wstring>{L"base"});

    // a WM_COMMAND from control 77 with BN_CLICKED, and a menu command 501
    window.SendMessage(WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(window.m_hWnd));
    // A zero lParam and a zero high word are what a menu choice sends. The click above differs by
    // carrying a window handle in lParam.
    window.SendMessage(WM_COMMAND, MAKEWPARAM(501, 0), 0);
    EXPECT_EQ(window.clicks, 1);
    EXPECT_EQ(window.command, 1);

    // hwndFrom is null, so there is no control to ask first and the answer has to come from the
    // window's own ON_NOTIFY entry, matched by code and id.
    NMHDR header = {nullptr, 88, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(window.SendMessage(WM_NOTIFY, 88, reinterpret_cast<LPARAM>(&header)), 880);
    EXPECT_EQ(window.notified, 1);

    window.SetTimer(5, 1);
    MSG message;
    // WM_TIMER comes through the message queue, so the thread has to fetch and dispatch until
    // OnTimer has changed the total. A WM_QUIT would end the loop too, and the check after it
    // would then fail.
    while (window.timers == 0 && ::GetMessageW(&message, nullptr, 0, 0)) {
        ::DispatchMessageW(&message);
    }
    EXPECT_EQ(window.timers, 5);

    // an unhandled message gets the original procedure's answer
    window.SetWindowText(L"kept");
    EXPECT_EQ(window.GetWindowText(), CString(L"kept"));
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST(MessageMap, SystemClassIsBoundAtCreationAndFreedAtDestruction)
{
    TestWindow parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CountingButton button;
    // Id 77 matches the ON_BN_CLICKED entry of TestWindow, so the click below lands in
    // parent.clicks.
    ASSERT_TRUE(button.Create(L"go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 50, 20), &parent, 77));
    EXPECT_EQ(button.created, 1) << "WM_CREATE of a system class reaches the object";
    EXPECT_EQ(button.presubclassed, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(button.m_hWnd), &button);

    // a real click of the button reaches the parent's map
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(parent.clicks, 1);

    // Kept aside because destruction clears m_hWnd, and the old handle is needed to show that the
    // map has forgotten it.
    HWND handle = button.m_hWnd;
    parent.DestroyWindow();
    EXPECT_EQ(button.m_hWnd, nullptr) << "the child went with its parent";
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

// A creation binds its own window and no other: one made while another's window is being
// created (a child made in its WM_CREATE), the windows the system makes after it in the same
// call, and a later window after a creation that made none.
TEST(HandleMap, ACreationBindsItsOwnWindowAndNoOther)
{
    class Parent_Making_A_Child : public TestWindow {
    public:
        CountingButton child;
        HWND foreign = nullptr;
        int OnCreate(LPCREATESTRUCTW create) override
        {
            // Runs while the parent's own CreateEx is still in progress, so two creations are
            // nested. The inner one must bind the child and leave the outer object's binding as it
            // was.
            child.Create(L"inner", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 40, 20), this, 78);
            // made by the system in the same creation, after the object's own window came
            foreign = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 30, 40, 20, m_hWnd, nullptr, nullptr, nullptr);
            return TestWindow::OnCreate(create);
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(parent.m_hWnd), &parent);
    ASSERT_NE(parent.child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(parent.child.m_hWnd), &parent.child);
    EXPECT_EQ(parent.child.created, 1);
    ASSERT_NE(parent.foreign, nullptr);
    // FromHandlePermanent looks up without making a wrapper, so null here means that no object
    // took the window. FromHandle would have returned a temporary.
    EXPECT_EQ(CWnd::FromHandlePermanent(parent.foreign), nullptr);

    CountingButton never;
    // The class is not registered, so creation fails before a window exists and no message arrives
    // to use up the pending binding. The framework must drop it itself, or the plain window made
    // next would be bound to this object.
    EXPECT_FALSE(never.CreateEx(0, L"No Such Class Here", L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 79));
    HWND later = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 60, 40, 20, parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(later), nullptr) << "the failed creation waits for no window";
    EXPECT_EQ(never.m_hWnd, nullptr);
    parent.DestroyWindow();
}

TEST(HandleMap, ForeignWindowsGetOneTemporaryEach)
{
    HWND foreign = ::CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    CWnd *first = CWnd::FromHandle(foreign);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_hWnd, foreign);
    // The same pointer comes back: the second lookup finds the first wrapper instead of making
    // another.
    EXPECT_EQ(CWnd::FromHandle(foreign), first);
    EXPECT_EQ(first->GetWindowText(), CString(L"foreign"));
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    ::DestroyWindow(foreign);
}

TEST(MessageMap, ParentMessagesAboutAControlAreAnsweredByTheControl)
{
    // a dialog from a template: the answers must come back through the dialog
    class Reflecting_Static : public CStatic {
    public:
        // A member, because the brush is used after CtlColor has returned. A local one would be
        // deleted before the control's background was painted.
        CBrush brush{RGB(1, 2, 3)};
        HBRUSH CtlColor(CDC *dc, UINT) override
        {
            dc->SetTextColor(RGB(9, 9, 9));
            return brush;
        }
        // FALSE leaves the notification unanswered by the control. TRUE makes the value in result
        // the answer that the sender gets.
        BOOL OnNotifyReflect(NMHDR *header, LRESULT *result) override
        {
            if (header->code != 4711u)
                return FALSE;
            *result = 1234;
            return TRUE;
        }
    };
    class Owner_List : public CListBox {
    public:
        int measured = 0, compared = 0;
        void MeasureItem(LPMEASUREITEMSTRUCT measure) override
        {
            ++measured;
            measure->itemHeight = 21;
        }
        int CompareItem(LPCOMPAREITEMSTRUCT) override
        {
            ++compared;
            return -1;
        }
    };
    class Dialog : public CDialog {
    public:
        Dialog() : CDialog(IDD_FRAMEWORK_TEST) {}
        Reflecting_Static label;
        CountingButton button;
        Owner_List list;
        // Binds the three members to the controls that the template has already created. The
        // checks on label, button and list below depend on this having run during Create.
        void DoDataExchange(CDataExchange *exchange) override
        {
            DDX_Control(exchange, IDC_TEST_LABEL, label);
            DDX_Control(exchange, IDC_TEST_OWNERDRAW, button);
            DDX_Control(exchange, IDC_TEST_LIST, list);
        }
    } dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    ASSERT_NE(dialog.label.m_hWnd, nullptr);

    HDC dc = ::GetDC(dialog.label.m_hWnd);
    // Sent to the dialog just as the control would send it. For a dialog procedure, Win32 takes
    // the answer to WM_CTLCOLOR messages and WM_COMPAREITEM from the return value, but the one to
    // WM_NOTIFY from DWLP_MSGRESULT, so the cases here cover both routes.
    LRESULT brush = dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(dialog.label.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(dialog.label.brush));
    // The colour was set through the CDC that the handler received, so reading it back from dc
    // shows that this CDC wrapped the very context sent.
    EXPECT_EQ(::GetTextColor(dc), RGB(9, 9, 9));
    ::ReleaseDC(dialog.label.m_hWnd, dc);

    NMHDR header = {dialog.label.m_hWnd, IDC_TEST_LABEL, 4711u};
    EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, IDC_TEST_LABEL, reinterpret_cast<LPARAM>(&header)), 1234);

    // the owner-drawn button paints through its object
    dialog.ShowWindow(SW_SHOW);
    // UpdateWindow paints at once only if something is invalid and the window is visible, hence
    // the order: show, invalidate, update. Showing may already have painted the button, so the
    // check asks for at least one drawing.
    dialog.button.Invalidate();
    dialog.button.UpdateWindow();
    Pump();
    EXPECT_GE(dialog.button.drawn, 1);

    // This structure holds no window handle, just the control's id, so the dialog has to find the
    // list through CtlID. The height starts at 0 and must come back as 21.
    MEASUREITEMSTRUCT measure = {ODT_LISTBOX, IDC_TEST_LIST, 0, 0, 0, 0};
    EXPECT_EQ(dialog.SendMessage(WM_MEASUREITEM, IDC_TEST_LIST, reinterpret_cast<LPARAM>(&measure)), TRUE);
    EXPECT_EQ(measure.itemHeight, 21u);
    COMPAREITEMSTRUCT compare = {ODT_LISTBOX, IDC_TEST_LIST, dialog.list.m_hWnd, 0, 0, 1, 0, 0};
    EXPECT_EQ(dialog.SendMessage(WM_COMPAREITEM, IDC_TEST_LIST, reinterpret_cast<LPARAM>(&compare)), -1);
    EXPECT_EQ(dialog.list.measured, 1);
    EXPECT_EQ(dialog.list.compared, 1);

    // a child that does not answer leaves the dialog's own answer (a brush of the system)
    HWND edit = ::GetDlgItem(dialog.m_hWnd, IDC_TEST_EDIT);
    HDC editDc = ::GetDC(edit);
    // No object is bound to the edit, so nothing overrides the default colouring.
    EXPECT_NE(dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(editDc), reinterpret_cast<LPARAM>(edit)), 0);
    ::ReleaseDC(edit, editDc);
    dialog.DestroyWindow();
}

namespace {
class CommandWindow : public CWnd {
public:
    int commands = 0;
    int selections = 0;
    void On_Command() { ++commands; }
    void On_Selection() { ++selections; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandWindow, CWnd)
    ON_COMMAND(601, On_Command)
    ON_CONTROL(LBN_SELCHANGE, 602, On_Selection)
END_MESSAGE_MAP()
}

TEST(MessageMap, OnCommandRunsForMenusAcceleratorsAndClicksOnly)
{
    CommandWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"commands", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // Any non-null handle marks the message as coming from a control. The window's own serves,
    // since the sender is not otherwise examined here.
    LPARAM control = reinterpret_cast<LPARAM>(window.m_hWnd);
    // One WM_COMMAND and the handler runs expected of it. Codes overlap: 0 is both a menu choice
    // and BN_CLICKED, 1 is both an accelerator and LBN_SELCHANGE. What separates them is from,
    // which is zero for menus and accelerators.
    struct Case {
        const char *name;
        UINT id;
        UINT code;
        LPARAM from;
        int commands;
        int selections;
    } cases[] = {
        {"menu item", 601, 0, 0, 1, 0},
        {"accelerator", 601, 1, 0, 1, 0},
        {"button click", 601, BN_CLICKED, control, 1, 0},
        {"LBN_SELCHANGE, STN_DBLCLK and CBN_SELCHANGE carry code 1", 601, 1, control, 0, 0},
        {"another notification", 601, EN_CHANGE, control, 0, 0},
        {"ON_CONTROL with code 1", 602, LBN_SELCHANGE, control, 0, 1},
        {"ON_CONTROL never for a menu item", 602, 1, 0, 0, 0},
    };
    for (const Case &test : cases) {
        // Reset for each row, so the expected numbers count that row's message alone.
        window.commands = window.selections = 0;
        window.SendMessage(WM_COMMAND, MAKEWPARAM(test.id, test.code), test.from);
        EXPECT_EQ(window.commands, test.commands) << test.name;
        EXPECT_EQ(window.selections, test.selections) << test.name;
    }
    window.DestroyWindow();
}

TEST(HandleMap, AControlBindsToOneObjectAndKeepsItsOwnProcedure)
{
    class Counting_Edit : public CEdit {
    public:
        int characters = 0;
        // Counts, then passes the character on. Without the call to CEdit the edit would not
        // insert it, and the text checks below would fail.
        void OnChar(UINT character, UINT repeat, UINT flags) override
        {
            ++characters;
            CEdit::OnChar(character, repeat, flags);
        }
    };
    class Dialog : public CDialog {
    public:
        Dialog() : CDialog(IDD_FRAMEWORK_TEST) {}
    } dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    HWND edit = ::GetDlgItem(dialog.m_hWnd, IDC_TEST_EDIT);
    Counting_Edit first, second;
    ASSERT_TRUE(first.SubclassWindow(edit));
    EXPECT_FALSE(second.SubclassWindow(edit)) << "the window has an object already";
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &first);
    CDataExchange exchange(&dialog, false);
    try {
        // second has no window yet, so the exchange tries to bind it to the edit that first
        // already holds. Here the refusal is an exception, where SubclassWindow returned FALSE.
        DDX_Control(&exchange, IDC_TEST_EDIT, second);
        ADD_FAILURE() << "no exception";
    } catch (const CInvalidArgException &error) {
        EXPECT_STREQ(error.GetErrorMessage(), L"Control 9010 is already bound to another object");
    }

    // the edit class still answers what only it knows, and the first object still hears it
    ::SendMessageW(edit, EM_SETLIMITTEXT, 17, 0);
    EXPECT_EQ(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 17);
    ::SendMessageW(edit, WM_CHAR, 'a', 0);
    EXPECT_EQ(first.characters, 1);
    EXPECT_EQ(first.GetWindowText(), CString(L"a"));

    // detached, the edit goes on with its own procedure and without the object
    EXPECT_EQ(first.Detach(), edit);
    ::SendMessageW(edit, WM_CHAR, 'b', 0);
    // The count stays at 1 while the text grows to "ab": the second character reached the edit's
    // own procedure without passing through the object.
    EXPECT_EQ(first.characters, 1);
    EXPECT_EQ(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 17);
    wchar_t text[8] = {};
    ::GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"ab");
    EXPECT_TRUE(second.SubclassWindow(edit)) << "free again";
    second.UnsubclassWindow();
    dialog.DestroyWindow();
}

TEST(HandleMap, AnObjectWhoseWindowCannotBeDestroyedLeavesNoEntry)
{
    // a window of another thread cannot be destroyed from this one
    CWnd *object = new CWnd;
    HWND window = nullptr;
    HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starts at a value that no text length can have, so an answer that was never stored cannot
    // pass for the expected 12.
    LRESULT answerAfter = -1;
    // A window belongs to the thread that creates it. While this thread waits for done it handles
    // no sent messages, so the delete on the main thread has to finish without the window's
    // cooperation.
    std::thread owner([&] {
        object->CreateEx(0, nullptr, L"other thread", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        window = object->m_hWnd;
        ::SetEvent(made);
        ::WaitForSingleObject(done, INFINITE);
        // the object is gone: the window must not reach it
        answerAfter = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
        ::DestroyWindow(window);
    });
    ::WaitForSingleObject(made, INFINITE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), object);
    // The destructor cannot destroy the window from this thread, yet it must still remove the map
    // entry and unhook the object. Otherwise the WM_GETTEXTLENGTH sent later would run into freed
    // memory.
    delete object;
    EXPECT_TRUE(::IsWindow(window)) << "the destruction failed, as it must";
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    ::SetEvent(done);
    // Joined before answerAfter is read: the other thread writes it after done is set, and the
    // join guarantees that the write is finished and visible.
    owner.join();
    EXPECT_EQ(answerAfter, static_cast<LRESULT>(wcslen(L"other thread")));
    ::CloseHandle(made);
    ::CloseHandle(done);
}

TEST(HandleMap, TemporaryWrappersFollowTheirHandlesAndGoWithThem)
{
    // a temporary detached through stays a wrapper of its handle
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    CGdiObject::FromHandle(brush)->Detach();
    // Had the emptied wrapper stayed in the map as it was, this lookup would return an object
    // whose m_hObject is null.
    EXPECT_EQ(CGdiObject::FromHandle(brush)->m_hObject, brush);
    ::DeleteObject(brush);

    // windows that come and go leave no wrappers behind
    size_t before = WindowHandleMap::Temporaries().Count();
    // Each round wraps a window and destroys it directly through Win32, without telling the
    // wrapper. Wrappers that outlived their windows could pile up to 40, while the check allows a
    // growth of one.
    for (int round = 0; round < 40; ++round) {
        HWND foreign = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(CWnd::FromHandle(foreign)->m_hWnd, foreign);
        ::DestroyWindow(foreign);
    }
    EXPECT_LE(WindowHandleMap::Temporaries().Count(), before + 1);
}
