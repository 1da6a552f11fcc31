// The tray icon: its life on the notification area, the owner's callback, the menu on a
// right-button release and the default command on a double click.
#include <gtest/gtest.h>

#include "CXTTrayIcon.h"
#include "Framework.h"
#include "resource.h"

#include <cstring>
#include <vector>

namespace {
class TrayOwner : public CWnd {
public:
    std::vector<LPARAM> callbacks;
    std::vector<UINT> commands;
    LRESULT answer = 0;
    bool chooseFirst = false;

    LRESULT On_Tray(WPARAM wParam, LPARAM lParam)
    {
        EXPECT_EQ(wParam, static_cast<WPARAM>(IDR_MAINFRAME));
        callbacks.push_back(lParam);
        if (lParam == WM_RBUTTONUP)
            SetTimer(1, 50);  // fires inside the menu's own loop
        return answer;
    }
    void OnTimer(UINT_PTR id) override
    {
        KillTimer(id);
        if (chooseFirst) {
            ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
        } else {
            ::EndMenu();
        }
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TrayOwner, CWnd)
    ON_MESSAGE(WM_TRAY_NOTIFY, On_Tray)
END_MESSAGE_MAP()
}

TEST(TrayIcon, AddShowHideRemove)
{
    HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    EXPECT_NE(icon, nullptr) << "the program's own icon is among the resources";
    TrayOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CXTTrayIcon tray;
    EXPECT_FALSE(tray.ShowIcon()) << "nothing to show before Create";
    ASSERT_TRUE(tray.Create(L"Quillmark Hivekeeper", &owner, IDR_MAINFRAME, IDR_TRAY_MENU_ENGLISH, ID_TRAY_SCAN));
    EXPECT_TRUE(tray.IsAdded());
    EXPECT_TRUE(tray.HideIcon());
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.ShowIcon());
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_TRUE(tray.SetTooltipText(L"tip"));
    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_FALSE(tray.RemoveIcon());
    EXPECT_FALSE(tray.HideIcon());
}

TEST(TrayIcon, OwnerHearsTheMouseAndGetsTheCommands)
{
    TrayOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CXTTrayIcon tray;
    ASSERT_TRUE(tray.Create(L"Quillmark Hivekeeper", &owner, IDR_MAINFRAME, IDR_TRAY_MENU_ENGLISH, ID_TRAY_SCAN));
    const UINT callback = CXTTrayIcon::GetCallbackMessage();

    // a double click sends the default item, which the create's command starts as
    tray.SendMessage(callback, IDR_MAINFRAME, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_TRAY_SCAN});
    tray.SetDefaultMenuItem(10000, false);
    tray.SendMessage(callback, IDR_MAINFRAME, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.commands, (std::vector<UINT>{ID_TRAY_SCAN, 10000}));

    // an owner that answers non-zero keeps the toolkit out
    owner.answer = 1;
    tray.SendMessage(callback, IDR_MAINFRAME, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.commands.size(), 2u);
    owner.answer = 0;

    // a right-button release shows the menu; closing it chooses nothing
    tray.SendMessage(callback, IDR_MAINFRAME, WM_RBUTTONUP);
    EXPECT_EQ(owner.commands.size(), 2u);

    // choosing the first item sends its command
    owner.chooseFirst = true;
    tray.SendMessage(callback, IDR_MAINFRAME, WM_RBUTTONUP);
    EXPECT_EQ(owner.commands, (std::vector<UINT>{ID_TRAY_SCAN, 10000, ID_TRAY_SCAN}));

    // another icon's events are not ours
    tray.SendMessage(callback, 999, WM_LBUTTONDBLCLK);
    EXPECT_EQ(owner.callbacks,
              (std::vector<LPARAM>{WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_RBUTTONUP}));
}

namespace {
// Its memory is poisoned and never handed back, so any use of the icon after its
// deletion reads garbage (a vtable or owner of 0xDD bytes) and crashes the test.
class PoisonedTray : public CXTTrayIcon {
public:
    static void operator delete(void *memory, std::size_t size) { std::memset(memory, 0xDD, size); }
};

// deletes (or rebuilds) its tray icon from inside the icon's own calls
class DeletingOwner : public CWnd {
public:
    PoisonedTray *tray = nullptr;
    bool rebuild = false;
    bool deleteInNotification = false;
    bool deleteInMenu = false;
    bool deleteInCommand = false;
    std::vector<UINT> commands;

    void Drop_Tray()
    {
        if (rebuild) {
            tray->Create(L"rebuilt", this, IDR_MAINFRAME, IDR_TRAY_MENU_ENGLISH, ID_TRAY_EXIT);
            return;
        }
        delete tray;
        tray = nullptr;
    }
    LRESULT On_Tray(WPARAM, LPARAM lParam)
    {
        if (deleteInNotification)
            Drop_Tray();
        if (lParam == WM_RBUTTONUP)
            SetTimer(1, 50);  // fires inside the menu's own loop
        return 0;
    }
    void OnTimer(UINT_PTR id) override
    {
        KillTimer(id);
        if (deleteInMenu)
            Drop_Tray();
        ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        if (deleteInCommand)
            Drop_Tray();
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DeletingOwner, CWnd)
    ON_MESSAGE(WM_TRAY_NOTIFY, On_Tray)
END_MESSAGE_MAP()
}

TEST(TrayIcon, AnOwnerMayDeleteOrRebuildTheIconFromAnyOfItsCalls)
{
    struct Case {
        const char *name;
        LPARAM mouse;
        bool inNotification, inMenu, inCommand, rebuild;
        std::vector<UINT> commands;
    } cases[] = {
        {"double click, deleted in the notification", WM_LBUTTONDBLCLK, true, false, false, false, {ID_TRAY_SCAN}},
        {"double click, deleted in the command", WM_LBUTTONDBLCLK, false, false, true, false, {ID_TRAY_SCAN}},
        {"double click, rebuilt in the notification", WM_LBUTTONDBLCLK, true, false, false, true, {ID_TRAY_SCAN}},
        {"menu, deleted in the notification", WM_RBUTTONUP, true, false, false, false, {ID_TRAY_SCAN}},
        {"menu, deleted inside the menu's loop", WM_RBUTTONUP, false, true, false, false, {ID_TRAY_SCAN}},
        {"menu, deleted in the command", WM_RBUTTONUP, false, false, true, false, {ID_TRAY_SCAN}},
    };
    for (const Case &test : cases) {
        DeletingOwner owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        owner.tray = new PoisonedTray;
        ASSERT_TRUE(owner.tray->Create(L"Quillmark Hivekeeper", &owner, IDR_MAINFRAME, IDR_TRAY_MENU_ENGLISH, ID_TRAY_SCAN));
        owner.deleteInNotification = test.inNotification;
        owner.deleteInMenu = test.inMenu;
        owner.deleteInCommand = test.inCommand;
        owner.rebuild = test.rebuild;
        HWND icon = owner.tray->m_hWnd;
        ::SendMessageW(icon, CXTTrayIcon::GetCallbackMessage(), IDR_MAINFRAME, test.mouse);
        // the commands are those the icon had when it was called
        EXPECT_EQ(owner.commands, test.commands) << test.name;
        if (test.rebuild) {
            EXPECT_TRUE(owner.tray->IsAdded()) << test.name;
            delete owner.tray;
        } else {
            EXPECT_EQ(owner.tray, nullptr) << test.name;
            EXPECT_FALSE(::IsWindow(icon)) << test.name;
        }
        owner.DestroyWindow();
    }
}
