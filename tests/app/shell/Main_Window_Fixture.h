#pragma once
// The main window over the real engine, for the tests that drive a page through the
// window's routing: no exit question, no update check, and an end that leaves the window
// to the test; the engine keeps its data in a scratch folder and the product key is put
// back afterwards.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CVELDRegistryCleanerDlg.h"
#include "ProgramIdentity.h"
#include "Progress_Hold.h"
#include "RegistryFixture.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "WindowPicture.h"
#include "resource.h"

class Quiet_Main_Dialog : public CVELDRegistryCleanerDlg {
public:
    using CVELDRegistryCleanerDlg::CVELDRegistryCleanerDlg;
    // what the exit question answers, and whether the window would have ended
    int exit_answer = IDNO;
    int exit_questions = 0;
    bool ended = false;
    // where a test looks at a job while it runs
    Progress_Hold hold;
    // what the window told the user in its box, and whether it had ended by then
    std::vector<std::wstring> told;
    bool told_after_end = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override
    {
        const LRESULT result = CVELDRegistryCleanerDlg::WindowProc(message, wparam, lparam);
        if (message == WM_ENGINE_PROGRESS)
            hold.Progress(static_cast<int>(wparam));
        return result;
    }
    void Tell(const std::wstring &text) override
    {
        told.push_back(text);
        told_after_end = told_after_end || ended;
    }
    int Ask_Exit(bool) override
    {
        ++exit_questions;
        return exit_answer;
    }
    void End_Main_Dialog() override { ended = true; }
    void Check_For_Update(bool) override {}
};

class Main_Window_Fixture : public testing::Test {
protected:
    explicit Main_Window_Fixture(const wchar_t *scratch_name) : scratch_name(scratch_name) {}

    void SetUp() override
    {
        data = TestPaths::Make_Scratch_Folder(scratch_name);
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(data.c_str());
        dialog.reset(new Quiet_Main_Dialog(&language, engine.get(), nullptr));
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        // the pages a visit would make, made at once for the tests that drive them
        dialog->Make_Every_Page();
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    }
    void TearDown() override
    {
        if (engine) {
            engine->Stop();
            engine->Wait_Idle(60000);
        }
        TestMessages::Pump();
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
        engine.reset();
        TestPaths::Remove_Tree(data);
    }
    // Pumps until no job is claimed, the worker has ended and its last message has been
    // handled. A claimed job counts before its worker starts, so a scan whose start is
    // still posted is waited for.
    bool Wait_Idle(DWORD bound_ms = 120000)
    {
        DWORD start = ::GetTickCount();
        while ((engine->job != 0 || !engine->Is_Idle()) && ::GetTickCount() - start < bound_ms) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        for (int i = 0; i < 10; ++i) {
            ::Sleep(20);
            TestMessages::Pump();
        }
        return engine->job == 0 && engine->Is_Idle();
    }
    // a button's click as its parent is told of it
    void Click(CWnd &window, int id)
    {
        HWND control = ::GetDlgItem(window.m_hWnd, id);
        ASSERT_NE(nullptr, control);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        TestMessages::Pump();
    }
    // a press and release on a tab, as the mouse makes them
    void Press(HWND tab)
    {
        ::SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        TestMessages::Pump();
    }
    bool Page_Shown(CWnd &page) const { return page.IsWindowVisible() != FALSE; }
    // the five navigation tabs
    std::vector<HWND> Main_Tabs() const
    {
        std::vector<HWND> tabs;
        for (int id : {IDC_TAB_SCAN, IDC_TAB_FILE_CLEANER, IDC_TAB_APP_MANAGER, IDC_TAB_BACKUP, IDC_TAB_REPORT})
            tabs.push_back(::GetDlgItem(dialog->m_hWnd, id));
        return tabs;
    }
    // the windows as the screen shows them once the window has painted whole
    std::vector<std::unique_ptr<WindowPicture>> Pictures_Of(const std::vector<HWND> &windows)
    {
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::vector<std::unique_ptr<WindowPicture>> pictures;
        for (HWND window : windows)
            pictures.push_back(std::make_unique<WindowPicture>(window, false));
        return pictures;
    }
    // each window is switched off and drawn so: its pixels (its text at least; a selected
    // tab is white) no longer show what its picture switched on, taken with the same
    // selection, showed
    void Expect_Switched_Off_And_Drawn_So(const std::vector<HWND> &windows,
                                          const std::vector<std::unique_ptr<WindowPicture>> &switched_on)
    {
        const std::vector<std::unique_ptr<WindowPicture>> now = Pictures_Of(windows);
        for (size_t i = 0; i < windows.size(); ++i) {
            const int id = ::GetDlgCtrlID(windows[i]);
            EXPECT_FALSE(::IsWindowEnabled(windows[i])) << id << " can be used";
            const WindowPicture &before = *switched_on[i], &after = *now[i];
            int changed = 0;
            for (int y = 0; y < after.Height(); ++y)
                for (int x = 0; x < after.Width(); ++x)
                    changed += after.At(x, y) != before.At(x, y);
            EXPECT_GT(changed, after.Width() * after.Height() / 50)
                << id << " is drawn as when it can be used: " << changed << " pixels changed";
        }
    }

    const wchar_t *scratch_name;
    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    RegistryFixture::Saved_Tree product{HKEY_CURRENT_USER, ProgramIdentity::Product_Key};
    std::wstring data;
    std::unique_ptr<AsCore> engine;
    std::unique_ptr<Quiet_Main_Dialog> dialog;
};
