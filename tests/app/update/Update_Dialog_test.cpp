// The "-update" dialog run modally over its worker: it closes itself after a good update
// and starts the new program, and closes after a warning when the server refuses.
// Writes update_dialog.png.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <string>
#include <vector>
#include "Recorder_Setting.h"
#include "CVeldUpdateDlg.h"
#include "Test_Update_Rules.h"
#include "ControlHost.h"
#include "LoopbackHttpServer.h"
#include "Recorded_Lines.h"
#include "TestMachineSettings.h"
#include "TestPaths.h"
#include "Test_Language.h"
#include "resource.h"

namespace {
std::vector<std::wstring> warnings;
void Record_Warning(const std::wstring &text, const std::wstring &) { warnings.push_back(text); }

// the dialog's picture is taken while the worker waits here, so the dialog is surely up
std::atomic<bool> saved{false};

struct PassingVerifier : PackageVerifier {
    bool Verify(HANDLE, const std::wstring &, std::wstring &) override
    {
        for (int i = 0; i < 200 && !saved.load(); ++i)
            Sleep(50);
        return true;
    }
};

// the dialog of this thread once it is up
HWND Find_Dialog()
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            if (std::wstring(name) == L"#32770") {
                *reinterpret_cast<HWND *>(out) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// where the dialog and its controls stood while it was up (client pixels; the dialog on the screen)
struct Shown_Places {
    RECT dialog = {}, client = {};
    std::vector<std::pair<int, RECT>> controls;
};
Shown_Places shown;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = Find_Dialog();
    if (dialog && !saved.load() && ::IsWindowVisible(dialog)) {
        ::GetWindowRect(dialog, &shown.dialog);
        ::GetClientRect(dialog, &shown.client);
        shown.controls.clear();
        for (int id : {IDC_UPDATE_STATUS, IDC_UPDATE_WAIT, IDC_UPDATE_PROGRESS, IDCANCEL}) {
            RECT place = {};
            ::GetWindowRect(::GetDlgItem(dialog, id), &place);
            ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
            shown.controls.emplace_back(id, place);
        }
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ControlHost::Picture shot(dialog);
        saved = shot.Save(L"update_dialog.png");
    }
}

// the texts the dialog shows, read while the worker waits in Text_Reading_Verifier
std::atomic<bool> texts_read{false};
std::wstring wait_text, cancel_text;

void CALLBACK Read_Texts(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = Find_Dialog();
    if (!dialog || texts_read.load() || !::IsWindowVisible(dialog))
        return;
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, IDC_UPDATE_WAIT, text, 256);
    wait_text = text;
    ::GetDlgItemTextW(dialog, IDCANCEL, text, 256);
    cancel_text = text;
    texts_read = true;
}

struct Text_Reading_Verifier : PackageVerifier {
    bool Verify(HANDLE, const std::wstring &, std::wstring &failure) override
    {
        for (int i = 0; i < 200 && !texts_read.load(); ++i)
            Sleep(50);
        failure = L"refused by the test";
        return false;
    }
};

// a dialog that never closes itself is closed after a while, and the test fails
void CALLBACK Give_Up(HWND, UINT, UINT_PTR, DWORD)
{
    if (HWND dialog = Find_Dialog())
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

Update_Result Run_Dialog(CVeldUpdateDlg &dialog, DWORD &elapsed)
{
    dialog.Set_Warning_Sink(Record_Warning);
    UINT_PTR watch = ::SetTimer(nullptr, 0, 50, Watch);
    UINT_PTR give_up = ::SetTimer(nullptr, 0, 20000, Give_Up);
    DWORD start = ::GetTickCount();
    dialog.DoModal();
    elapsed = ::GetTickCount() - start;
    ::KillTimer(nullptr, watch);
    ::KillTimer(nullptr, give_up);
    return dialog.Result();
}

class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        warnings.clear();
        saved = false;
        folder = TestPaths::Make_Scratch_Folder(L"update dialog");
        install = folder + L"\\New Copy";
        CreateDirectoryW(install.c_str(), nullptr);
        record = folder + L"\\record.txt";
        Recorder_Setting(L"HK_UPDATE_RECORD", record.c_str());
        recorder = TestPaths::Executable_Folder() + L"\\update_recorder.exe";
        // the "new program" the update starts at its end
        ASSERT_TRUE(CopyFileW(recorder.c_str(), (install + L"\\Quillmark Hivekeeper.exe").c_str(), FALSE));
        TestMachineSettings::Set(L"update_download_host", L"127.0.0.1");
    }
    void TearDown() override
    {
        Recorder_Setting(L"HK_UPDATE_RECORD", nullptr);
        TestMachineSettings::Remove(L"update_download_host");
        TestMachineSettings::Remove(HKEY_CURRENT_USER, L"installfolder");
        TestPaths::Remove_Tree(folder);
    }
    std::vector<std::wstring> Recorded() { return Recorded_Lines(record); }
    // a server whose every answer is the recorder, as the update package
    LoopbackHttpServer::Handler Serving_The_Recorder() const
    {
        std::string package = TestPaths::Read_File(recorder);
        return [package](const LoopbackRequest &) {
            LoopbackReply reply;
            reply.body = package;
            reply.content_type = "application/octet-stream";
            return reply;
        };
    }
    std::wstring folder, install, record, recorder;
};
}

TEST_F(UpdateDialogTest, AGoodUpdateInstallsStartsTheNewProgramAndCloses)
{
    LoopbackHttpServer server(Serving_The_Recorder());
    PassingVerifier verifier;
    CVeldUpdateDlg dialog(server.Url(L"/setup.exe").c_str(), install.c_str(), nullptr, &verifier);
    dialog.Set_Rules(Test_Update_Rules::Rules());
    DWORD elapsed = 0;
    EXPECT_EQ(UPDATE_DONE, Run_Dialog(dialog, elapsed));
    EXPECT_LT(elapsed, 20000u) << "the dialog closed itself";
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(saved.load()) << "the dialog was shown while it worked";
    // every control whole on the dialog, none across a line of the frame
    const RECT frame = CVeldUpdateDlg::Frame();
    ASSERT_EQ(shown.controls.size(), 4u);
    for (const auto &control : shown.controls) {
        const RECT &place = control.second;
        RECT inside = {};
        ::IntersectRect(&inside, &place, &shown.client);
        EXPECT_TRUE(::EqualRect(&inside, &place)) << control.first << " leaves the dialog";
        auto across_row = [&](LONG y) {
            return place.top <= y && y < place.bottom && place.left <= frame.right && frame.left < place.right;
        };
        auto across_column = [&](LONG x) {
            return place.left <= x && x < place.right && place.top <= frame.bottom && frame.top < place.bottom;
        };
        EXPECT_FALSE(across_row(frame.top) || across_row(frame.bottom) || across_column(frame.left) ||
                     across_column(frame.right))
            << control.first << " at " << place.left << "," << place.top << ".." << place.right << ","
            << place.bottom << " runs over the frame";
    }
    // with no window of the program to belong to, in the middle of the screen
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((shown.dialog.left + shown.dialog.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((shown.dialog.top + shown.dialog.bottom) / 2, (work.top + work.bottom) / 2, 2);
    // the package ran silently into the folder, then the new program started
    for (int i = 0; i < 100 && Recorded().size() < 2; ++i)
        Sleep(50);
    std::vector<std::wstring> lines = Recorded();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::wstring::npos, lines[0].find(L" /S /D=" + install));
    EXPECT_NE(std::wstring::npos, lines[1].find(L"Quillmark Hivekeeper.exe"));
}

TEST_F(UpdateDialogTest, ARefusedDownloadWarnsAndCloses)
{
    LoopbackHttpServer server([](const LoopbackRequest &) {
        LoopbackReply reply;
        reply.status = 404;
        reply.body = "<html>gone</html>";
        return reply;
    });
    PassingVerifier verifier;
    CVeldUpdateDlg dialog(server.Url(L"/setup.exe").c_str(), install.c_str(), nullptr, &verifier);
    dialog.Set_Rules(Test_Update_Rules::Rules());
    DWORD elapsed = 0;
    EXPECT_EQ(UPDATE_CONNECTION_FAILED, Run_Dialog(dialog, elapsed));
    EXPECT_LT(elapsed, 20000u);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::wstring::npos, warnings[0].find(L"404"));
    EXPECT_TRUE(Recorded().empty()) << "nothing ran";
}

// The dialog's own texts follow the language it is given, whatever the template holds.
TEST_F(UpdateDialogTest, TheDialogsTextsFollowTheLanguage)
{
    LoopbackHttpServer server(Serving_The_Recorder());
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH,
                       AsLanguage_Manager::LANGUAGE_GERMAN, AsLanguage_Manager::LANGUAGE_ITALIAN}) {
        SCOPED_TRACE(number);
        Test_Language language(number);
        warnings.clear();
        texts_read = false;
        wait_text.clear();
        cancel_text.clear();
        Text_Reading_Verifier verifier;
        CVeldUpdateDlg dialog(server.Url(L"/setup.exe").c_str(), install.c_str(), nullptr, &verifier);
        dialog.Set_Rules(Test_Update_Rules::Rules());
        dialog.Set_Language(&language);
        UINT_PTR reader = ::SetTimer(nullptr, 0, 50, Read_Texts);
        DWORD elapsed = 0;
        EXPECT_EQ(UPDATE_SIGNATURE_FAILED, Run_Dialog(dialog, elapsed));
        ::KillTimer(nullptr, reader);
        ASSERT_TRUE(texts_read.load());
        EXPECT_EQ(wait_text, language.Get_String(1844));
        EXPECT_EQ(cancel_text, language.Get_String(380));
        EXPECT_EQ(warnings, std::vector<std::wstring>{L"refused by the test"});
    }
    // the English ones are those of the template
    Test_Language english(AsLanguage_Manager::LANGUAGE_ENGLISH);
    EXPECT_STREQ(english.Get_String(1844), L"Please wait...");
    EXPECT_STREQ(english.Get_String(380), L"Cancel");
}
