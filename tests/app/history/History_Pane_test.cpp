// The history pane over entries planted under the product key's "history" subkey: the
// listing order, the counts handed to the main window, clicks beside every entry.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "CDialogHistory.h"
#include "TestMessages.h"

namespace {
// The pane is tested against the real registry of the current user, so this key is cleared before
// and after each test.
const std::wstring History_Key = std::wstring(PRODUCT_KEY_PATH) + L"\\history";

// The main window's part: takes each WM_OPEN_HISTORY_ENTRY and keeps its record.
struct Receiver {
    // The answer 0 marks the entry message as handled; other messages go to the system's default
    // handling.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == 1534) {
            // The wparam is a raw pointer, and the unique_ptr built here takes ownership of it.
            // The sender must therefore have allocated it with new and must not free it after
            // sending.
            received.emplace_back(reinterpret_cast<AHistory_Counts *>(wparam));
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Static because a window procedure gets no fixture object. It outlives a single test, which
    // is why SetUp and TearDown both empty it.
    static std::vector<std::unique_ptr<AHistory_Counts>> received;
};
std::vector<std::unique_ptr<AHistory_Counts>> Receiver::received;

class History_Pane : public testing::Test {
protected:
    void SetUp() override
    {
        // Entries left by a run that ended before its TearDown would otherwise appear in the
        // listing and shift the expected order.
        RegDeleteTreeW(HKEY_CURRENT_USER, History_Key.c_str());
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = Receiver::Procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"HkHistoryPaneTestParent";
        // From the second test in the same process on, the class already exists and this call
        // fails. The result is not needed, since the class registered first has the same
        // procedure.
        RegisterClassW(&window_class);
        parent_window = CreateWindowExW(0, window_class.lpszClassName, L"parent", WS_POPUP, 0, 0, 200, 200, nullptr,
                                        nullptr, window_class.hInstance, nullptr);
        parent.Attach(parent_window);
        Receiver::received.clear();
    }
    void TearDown() override
    {
        // The pane goes before its parent window, and the parent object lets go of its handle
        // before that handle is destroyed.
        if (pane.m_hWnd)
            pane.DestroyWindow();
        parent.Detach();
        DestroyWindow(parent_window);
        RegDeleteTreeW(HKEY_CURRENT_USER, History_Key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, History_Key.c_str());
        Receiver::received.clear();
    }
    // Plants one entry. Without a value name the entry is an empty subkey, which is enough to be
    // listed; with one, number is stored under it as a DWORD.
    static void Entry(const wchar_t *name, const wchar_t *value = nullptr, DWORD number = 0)
    {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (History_Key + L"\\" + name).c_str(), 0, nullptr,
                                                 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        if (value)
            RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
        RegCloseKey(key);
    }
    // Reads column 0 from top to bottom, so a comparison checks the order shown as well as the
    // names.
    std::vector<std::wstring> Listed()
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < pane.List().GetItemCount(); ++i)
            names.push_back(pane.List().GetItemText(i, 0).GetString());
        return names;
    }
    void Open()
    {
        ASSERT_TRUE(pane.Create(IDD_HISTORY_PANE_TEMPLATE, &parent));
    }

    static const UINT IDD_HISTORY_PANE_TEMPLATE = 222;
    HWND parent_window = nullptr;
    CWnd parent;
    CDialogHistory pane{nullptr};
};
}

TEST_F(History_Pane, EntriesShowLastEnumeratedFirstAndEveryShowOrHideRelists)
{
    Entry(L"A");
    Entry(L"B");
    Entry(L"C");
    Open();
    EXPECT_TRUE(Listed().empty()); // created hidden: nothing shown yet
    pane.ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_EQ((std::vector<std::wstring>{L"C", L"B", L"A"}), Listed());
    // Planted while the pane is visible, so D can appear only through a new listing, and the next
    // call that could cause one is the hiding.
    Entry(L"D");
    pane.ShowWindow(SW_HIDE);
    EXPECT_EQ((std::vector<std::wstring>{L"D", L"C", L"B", L"A"}), Listed());
    EXPECT_TRUE(pane.GetExStyle() & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(pane.m_hWnd, nullptr, &alpha, &flags)) << "no opacity was set";
    EXPECT_TRUE(flags & LWA_ALPHA);
    // 220 of 255 is about 86 percent opaque.
    EXPECT_EQ(220, alpha);
}

TEST_F(History_Pane, AClickedEntryHandsItsCountsToTheMainWindow)
{
    // The value's name decides where its number lands: Font_Entries is expected at index 12, which
    // counts toward Total(0).
    Entry(L"Only fonts", L"Font_Entries", 5);
    Entry(L"Typo", L"Ie_Url_Historyt_c", 7);
    HKEY key;
    RegOpenKeyExW(HKEY_CURRENT_USER, (History_Key + L"\\Typo").c_str(), 0, KEY_SET_VALUE, &key);
    DWORD wrong = 9;
    // The same entry also gets the other spelling with 9. Total(1) must stay 7; if both were
    // counted there it would be 16.
    RegSetValueExW(key, L"Ie_Url_History_c", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&wrong), sizeof wrong);
    RegCloseKey(key);
    Open();
    pane.Refresh();
    std::vector<std::wstring> names = Listed();
    ASSERT_EQ(2u, names.size());
    for (int index = 0; index < 2; ++index)
        pane.Open_Entry(index);
    // Messages posted to the parent reach the receiver only when the queue is pumped.
    TestMessages::Pump();
    ASSERT_EQ(2u, Receiver::received.size());
    for (size_t i = 0; i < 2; ++i) {
        // The entries were opened in the order 0, 1, so record i belongs to names[i]. Choosing by
        // name keeps the checks independent of which entry is listed first.
        const AHistory_Counts &counts = *Receiver::received[i];
        if (names[i] == L"Only fonts") {
            EXPECT_EQ(5, counts.numbers[12]);
            EXPECT_EQ(5, counts.Total(0));
            EXPECT_EQ(0, counts.Total(1) + counts.Total(2));
        } else {
            EXPECT_EQ(7, counts.numbers[13 * 3 + 1]);
            EXPECT_EQ(7, counts.Total(1));
        }
    }
}

TEST_F(History_Pane, AClickBesideEveryEntryHandsNothingAndAMissingKeyKeepsTheList)
{
    Entry(L"One");
    Open();
    pane.Refresh();
    ASSERT_EQ(1u, Listed().size());
    // With one entry the valid index is 0, so these two lie just before and just past the list.
    pane.Open_Entry(-1);
    pane.Open_Entry(1);
    // A list view reports a click on no item with iItem -1. Sending it as a notification also
    // covers the pane's message handling, which the direct calls above bypass.
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = pane.List().m_hWnd;
    click.hdr.idFrom = 865;
    click.hdr.code = NM_CLICK;
    click.iItem = -1;
    pane.SendMessage(WM_NOTIFY, 865, reinterpret_cast<LPARAM>(&click));
    // Without pumping, a message wrongly posted would still wait in the queue and the check for
    // none would pass.
    TestMessages::Pump();
    EXPECT_TRUE(Receiver::received.empty());

    RegDeleteTreeW(HKEY_CURRENT_USER, History_Key.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, History_Key.c_str());
    // The key is now gone altogether, and the refresh must leave the row of the last listing in
    // place.
    pane.Refresh();
    EXPECT_EQ(1u, Listed().size());
}
