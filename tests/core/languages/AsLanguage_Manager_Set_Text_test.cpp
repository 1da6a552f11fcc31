/*
 * Checks how language texts and stored rectangles reach the child controls of a real window. The
 * fixture builds a popup parent with one static control per text id, all starting with the text
 * "template" and the same small rectangle, so an untouched control can be told from a changed one.
 * Each test makes a manager for language 1, calls Set_Text or Set_Texts, and reads the controls
 * back through Text and Place.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include "AException.h"
#include "ARegistry.h"
#include "AsLanguage_Manager.h"
#include "Language_Test_Support.h"

using namespace Language_Test;

namespace {
// A dialog-like parent with child controls whose ids are text ids, on the test display.
class Dialog_Window : public Language_Test::Stored_Language {
protected:
    void SetUp() override
    {
        // the manager must start in English whatever an earlier run left
        Stored_Language::SetUp();
        WNDCLASSW window_class = {};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"LanguageTestDialog";
        // The class stays registered after the first test. Later calls fail and the window is made
        // from the existing class.
        RegisterClassW(&window_class);
        parent = CreateWindowExW(0, L"LanguageTestDialog", L"dialog", WS_POPUP, 10, 10, 900, 500,
                                 nullptr, nullptr, window_class.hInstance, nullptr);
        ASSERT_NE(parent, nullptr) << "no display";
        for (int id : {19, 1613, 393, 1535, 1539})
            Add_Child(id);
    }

    void TearDown() override
    {
        // A test that destroys the window itself sets parent to null, which makes this step skip
        // it.
        if (parent)
            DestroyWindow(parent);
        Stored_Language::TearDown();
    }

    void Add_Child(int id)
    {
        // For a child window the menu argument carries the control id, which GetDlgItem later
        // looks up.
        HWND child = CreateWindowExW(0, L"STATIC", L"template", WS_CHILD | WS_VISIBLE, 1, 2, 30, 10, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                     nullptr);
        ASSERT_NE(child, nullptr);
    }

    std::wstring Text(int id)
    {
        wchar_t text[512] = {};
        GetWindowTextW(GetDlgItem(parent, id), text, 512);
        return text;
    }

    RECT Place(int id)
    {
        RECT rect = {};
        GetWindowRect(GetDlgItem(parent, id), &rect);
        // A RECT is passed as two points, turning screen coordinates into those of the parent, in
        // which the expected places are given.
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }

    static void Expect_Place(const RECT &rect, int x, int y, int width, int height)
    {
        EXPECT_EQ(rect.left, x);
        EXPECT_EQ(rect.top, y);
        EXPECT_EQ(rect.right - rect.left, width);
        EXPECT_EQ(rect.bottom - rect.top, height);
    }

    HWND parent = nullptr;
};

// Stands for a window object that has only the m_hWnd member; the overloads taking a pointer need
// nothing more.
struct Framework_Window {
    HWND m_hWnd;
};
}

TEST_F(Dialog_Window, SetTextAppliesTextAndRectangle)
{
    AsLanguage_Manager manager(1);
    // no rectangle: only the text
    manager.Set_Text(parent, 0, 19, true);
    EXPECT_EQ(Text(19), L"SCAN");
    Expect_Place(Place(19), 1, 2, 30, 10);

    manager.Set_Text(parent, 1, 1613, true);
    EXPECT_EQ(Text(1613), L"View Details");
    Expect_Place(Place(1613), 605, 220, 200, 20);

    // flag clear: only moved
    manager.Set_Text(parent, 0, 1539, false);
    EXPECT_EQ(Text(1539), L"template");
    Expect_Place(Place(1539), 565, 313, 134, 28);

    // an empty text with a rectangle empties the control
    manager.Set_Text(parent, 0, 1535, true);
    EXPECT_EQ(Text(1535), L"");

    // a repeated id takes its first entry's rectangle
    manager.Set_Text(parent, 0, 393, true);
    Expect_Place(Place(393), 225, 244, 150, 15);
}

TEST_F(Dialog_Window, SetTextsFollowTheLanguage)
{
    AsLanguage_Manager manager(1);
    const int ids[] = {19, 1613};
    // A language number other than 0 applies to this call alone: 3 gives German although the
    // manager was made with 1. With 0, as below, the manager's current language is used.
    manager.Set_Texts(parent, 3, 2, ids, true);
    EXPECT_EQ(Text(19), Table_Text(Lang_German, 19));
    EXPECT_EQ(Text(1613), Table_Text(Lang_German, 1613));

    manager.Set_Language(2);
    manager.Set_Texts(parent, 0, 2, ids, true);
    EXPECT_EQ(Text(19), Table_Text(Lang_French, 19));
    EXPECT_EQ(Text(1613), Table_Text(Lang_French, 1613));

    Framework_Window window{parent};
    manager.Set_Text(&window, 4, 19, true);
    EXPECT_EQ(Text(19), Table_Text(Lang_Italian, 19));
    manager.Set_Texts(&window, 1, 2, ids, true);
    EXPECT_EQ(Text(19), L"SCAN");
    EXPECT_EQ(Text(1613), L"View Details");
    manager.Set_Language(1);
}

TEST_F(Dialog_Window, SetTextFailures)
{
    AsLanguage_Manager manager(1);
    std::wstring text;
    // The codes tell the causes apart: 27 for an id without a text, 28 for a text whose control is
    // missing, and 26 for an unknown language.
    EXPECT_EQ(Exception_Code([&] { manager.Set_Text(parent, 0, 9999, true); }, &text), 27);
    EXPECT_EQ(text, L"AsLanguage_Manager::Set_Text");
    EXPECT_EQ(Exception_Code([&] { manager.Set_Text(parent, 0, 20, true); }, &text), 28);  // no such control
    EXPECT_EQ(text, L"AsLanguage_Manager::Set_Text");
    EXPECT_EQ(Exception_Code([&] { manager.Set_Text(parent, 7, 19, true); }, &text), 26);
    EXPECT_EQ(text, L"AsLanguage_Manager::Set_Text");
    // Set_Texts stops at the first failing id
    const int ids[] = {19, 20, 1613};
    // Id 19 is set before 20 fails and keeps its German text, as nothing is rolled back. 1613 is
    // never reached.
    EXPECT_EQ(Exception_Code([&] { manager.Set_Texts(parent, 3, 3, ids, true); }), 28);
    EXPECT_EQ(Text(19), Table_Text(Lang_German, 19));
    EXPECT_EQ(Text(1613), L"template");

    // a window that is gone, or none, is left alone
    DestroyWindow(parent);
    HWND gone = parent;
    parent = nullptr;
    // 9999 raises 27 on a live window, so a result of 0 shows that the window is tested before the
    // text is looked up.
    EXPECT_EQ(Exception_Code([&] { manager.Set_Text(gone, 0, 9999, true); }), 0);
    EXPECT_EQ(Exception_Code([&] { manager.Set_Texts(gone, 0, 3, ids, true); }), 0);
    EXPECT_EQ(Exception_Code([&] { manager.Set_Text(static_cast<HWND>(nullptr), 0, 19, true); }), 0);
    const Framework_Window *no_window = nullptr;
    EXPECT_EQ(Exception_Code([&] { manager.Set_Text(no_window, 0, 19, true); }), 0);
}
