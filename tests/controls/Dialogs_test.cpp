// The question box run modally and ended by each of its buttons, in every language, and
// the wait box that keeps its parent disabled while shown. Writes message_box.png and
// wait_box.png.
#include <gtest/gtest.h>

#include "AsLanguage_Manager.h"
#include "CMessageBox.h"
#include "CWaitDialog.h"
#include "ControlHost.h"
#include "ImageTarget.h"
#include "ProgramIdentity.h"
#include "resource.h"

#include <functional>

namespace {
using TestMessages::Pump;

// runs once the modal box of this thread is up, from inside its loop
std::function<void(HWND)> pending;

BOOL CALLBACK Find_Dialog(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK When_Up(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), Find_Dialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !pending)
        return;
    ::KillTimer(nullptr, timer);
    auto action = std::move(pending);
    pending = nullptr;
    action(dialog);
}

INT_PTR Run_Modal(CDialog &dialog, std::function<void(HWND)> action)
{
    pending = std::move(action);
    UINT_PTR timer = ::SetTimer(nullptr, 0, 30, When_Up);
    INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, timer);
    pending = nullptr;
    return result;
}

CString Text_Of(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

void Press(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// the stored language goes back as it was
class StoredLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        DWORD size = sizeof(m_value);
        m_had = ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"Language", RRF_RT_REG_DWORD, nullptr, &m_value, &size) ==
                ERROR_SUCCESS;
    }
    void TearDown() override
    {
        HKEY key;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        if (m_had)
            ::RegSetValueExW(key, L"Language", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&m_value), sizeof(m_value));
        else
            ::RegDeleteValueW(key, L"Language");
        ::RegCloseKey(key);
    }
    bool m_had = false;
    DWORD m_value = 0;
};
}

TEST_F(StoredLanguage, MessageBoxEndsWithEachButtonInEveryLanguage)
{
    AsLanguage_Manager language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    struct Case {
        const char *how;
        std::function<void(HWND)> end;
        INT_PTR result;
    } cases[] = {
        {"yes", [](HWND box) { Press(box, IDC_BOX_YES); }, 1},
        {"no", [](HWND box) { Press(box, IDC_BOX_NO); }, 0},
        {"close", [](HWND box) { Press(box, IDC_BOX_CLOSE); }, 0},
        {"escape", [](HWND box) { ::SendMessageW(box, WM_COMMAND, IDCANCEL, 0); }, 0},
        {"enter, then no",
         [](HWND box) {
             ::SendMessageW(box, WM_COMMAND, IDOK, 0);
             EXPECT_TRUE(::IsWindowVisible(box)) << "Enter answers nothing";
             Press(box, IDC_BOX_NO);
         },
         0},
    };
    // each button once, the languages in turn
    int lang = 0;
    for (const Case &one : cases) {
        lang = lang % 4 + 1;
        language.Set_Language(lang);
        {
            CMessageBox box(&language, L"Hidden caption", L"Do you want to exit?", 1);
            CString yes, no, title, caption;
            INT_PTR result = Run_Modal(box, [&](HWND dialog) {
                yes = Text_Of(dialog, IDC_BOX_YES);
                no = Text_Of(dialog, IDC_BOX_NO);
                title = Text_Of(dialog, IDC_BOX_TITLE);
                wchar_t text[64] = {};
                ::GetWindowTextW(dialog, text, 64);
                caption = text;
                one.end(dialog);
            });
            EXPECT_EQ(result, one.result) << one.how << " in language " << lang;
            EXPECT_EQ(yes, language.Get_String(15, lang));
            EXPECT_EQ(no, language.Get_String(16, lang));
            EXPECT_EQ(title, L"Quillmark Hivekeeper 2013");
            EXPECT_NE(caption, L"Hidden caption");
        }
    }
}

TEST(QuestionBox, DrawsThePictureOnlyInModeOne)
{
    for (int mode : {1, 0}) {
        CMessageBox box(nullptr, L"", L"A question that is far too long to fit on the one line the box has for it", mode);
        COLORREF picture = 0, text_band = 0;
        int grey = 0;
        CRect size;
        Run_Modal(box, [&](HWND dialog) {
            ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            ::GetWindowRect(dialog, &size);
            ControlHost::Picture shot(dialog, true);
            picture = shot.At(127, 73);
            text_band = shot.At(141, 140);
            grey = shot.Count(CRect(20, 95, 262, 120), RGB(0x64, 0x64, 0x64)) +
                   shot.Count(CRect(0, 121, 282, 129), RGB(0x64, 0x64, 0x64));
            if (mode == 1) {
                // the screen shows the box with its buttons once the display has mapped it
                for (DWORD end = ::GetTickCount() + 4000; ::GetTickCount() < end;) {
                    Pump();
                    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                    ControlHost::Picture screen(dialog);
                    if (screen.At(127, 73) == RGB(40, 110, 200)) {
                        EXPECT_TRUE(screen.Save(L"message_box.png"));
                        break;
                    }
                    ::Sleep(50);
                }
            }
            Press(dialog, IDC_BOX_NO);
        });
        EXPECT_EQ(size.Width(), 282) << "sized to its background";
        EXPECT_EQ(size.Height(), 187);
        if (mode == 1)
            EXPECT_EQ(picture, RGB(40, 110, 200));
        else
            EXPECT_EQ(picture, RGB(246, 246, 246));
        EXPECT_GT(grey, 0) << "the question is drawn";
        (void)text_band;
    }
}

TEST(WaitDialog, KeepsItsParentDisabledOnlyWhileShown)
{
    ControlHost &host = ControlHost::Shared(400, 300, RGB(255, 255, 255));
    {
        CWaitDialog wait(&host);
        ASSERT_TRUE(wait.Create());
        EXPECT_FALSE(wait.IsWindowVisible()) << "made hidden";
        EXPECT_TRUE(host.IsWindowEnabled());
        wait.SetText(L"Please wait", L"Backing up the registry\r\nThis takes a while");
        wait.ShowWindow(SW_SHOW);
        Pump();
        EXPECT_FALSE(host.IsWindowEnabled());
        CRect place;
        wait.GetWindowRect(&place);
        EXPECT_EQ(place.TopLeft(), CPoint(250, 250));
        EXPECT_EQ(place.Width(), 282);
        wait.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ControlHost::Picture shot(wait.m_hWnd);
        EXPECT_GT(shot.Count(CRect(38, 10, 220, 25), RGB(200, 200, 200)), 5) << "the caption";
        EXPECT_GT(shot.Count(CRect(30, 90, 250, 150), RGB(0x32, 0x32, 0x32)), 5) << "the message";
        EXPECT_TRUE(shot.Save(L"wait_box.png"));
        wait.ShowWindow(SW_HIDE);
        EXPECT_TRUE(host.IsWindowEnabled());
        wait.ShowWindow(SW_SHOW);
        EXPECT_FALSE(host.IsWindowEnabled());
    }
    EXPECT_TRUE(host.IsWindowEnabled()) << "destroyed while shown";

    CWaitDialog blank(&host);
    ASSERT_TRUE(blank.Create());
    blank.ShowWindow(SW_SHOW);
    blank.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(ControlHost::Picture(blank.m_hWnd).At(100, 100), RGB(246, 246, 246)) << "only the background";
    blank.ShowWindow(SW_HIDE);
}
