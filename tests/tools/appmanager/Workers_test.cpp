#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <algorithm>
#include <filesystem>
#include "APlugin_List.h"
#include "App_Manager_Messages.h"
#include "Leftovers_Worker.h"
#include <atomic>
#include "Plugin_Remover.h"
#include "Program_List_Reader.h"
#include "RegistryFixture.h"
#include "TestPaths.h"
#include "Uninstall_Fixture.h"
#include "Uninstall_Worker.h"

namespace {
// A message-only window on the test thread that keeps every message of the workers.
class Page_Window {
public:
    Page_Window()
    {
        WNDCLASSW window_class = {};
        window_class.lpfnWndProc = Procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"HkAppManagerTestPage";
        // A later Page_Window in the same process finds the class name taken and this call fails;
        // its result is not needed, because the class registered first has the same procedure.
        RegisterClassW(&window_class);
        window = CreateWindowW(L"HkAppManagerTestPage", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        // The window keeps the address of this object, so a Page_Window must stay where it was
        // built until its destructor has run.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Page_Window()
    {
        // The window goes first, so no further message can be recorded while the list is walked. A
        // recorded program list still owns its rows through lparam; taking them into the temporary
        // that Take returns frees those no test collected.
        DestroyWindow(window);
        for (auto &message : messages)
            if (message.message == WM_APP_PROGRAMS_READ)
                Program_List_Reader::Take(message.lparam);
    }
    HWND Get() const { return window; }
    // Pumps until a message of that id came, or the time ran out.
    struct Kept;
    // Returns the first recorded message of that id, including one that came before the call, or
    // null after the time limit. The pointer leads into the messages vector, so it holds only
    // until another message is recorded or the vector is cleared.
    const Kept *Wait_For(UINT id, DWORD milliseconds)
    {
        DWORD start = GetTickCount();
        for (;;) {
            for (auto &message : messages)
                if (message.message == id)
                    return &message;
            // Checked after the scan, so a message already recorded is found even with a tiny
            // limit. The unsigned difference stays right when the tick count wraps around to zero.
            if (GetTickCount() - start > milliseconds)
                return nullptr;
            // Wakes on input or after 20 ms at the latest, so the time limit is still noticed when
            // no message comes.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            // Empties the whole queue for all windows of this thread; messages sent from other
            // threads are delivered inside the peek as well.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    }
    // Gives the wParam values in order of arrival, which lets a test compare a whole progress
    // sequence at once.
    std::vector<WPARAM> Values_Of(UINT id) const
    {
        std::vector<WPARAM> values;
        for (const Kept &message : messages)
            if (message.message == id)
                values.push_back(message.wParam);
        return values;
    }
    struct Kept {
        UINT message;
        WPARAM wParam;
        LPARAM lparam;
    };
    std::vector<Kept> messages;

private:
    // Runs on the thread that created the window, whichever thread posted the message, so the
    // vector needs no lock.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto *self = reinterpret_cast<Page_Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Until the constructor has stored its address there is no object to record into. Messages
        // below WM_USER belong to Windows and get the default handling, so they never mix with
        // those of the workers.
        if (self && message >= WM_USER) {
            self->messages.push_back({message, wparam, lparam});
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    HWND window = nullptr;
};
}

TEST(Program_List_Reader, HandsTheRowsToThePage)
{
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkReaderApp", L"DisplayName", L"HkReader App");
    programs.Text(L"HkReaderApp", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    programs.Text(L"HkReaderApp", L"DisplayVersion", L"2.0");
    // This key's name starts with KB. The program must still be listed, but flagged
    // update_or_system.
    programs.Text(L"KBHkReader", L"DisplayName", L"HkReader update");
    programs.Text(L"KBHkReader", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    // This program has no name and the next one no uninstall command; neither may become a row.
    programs.Text(L"HkReaderNoName", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    programs.Text(L"HkReaderNoCommand", L"DisplayName", L"HkReader no command");
    Page_Window page;
    AUninstall_List list;
    // Declared after the list and the page it works with, so it is destroyed before both.
    Program_List_Reader reader(list, page.Get());
    ASSERT_TRUE(reader.Start());
    EXPECT_FALSE(reader.Start()); // one at a time
    auto read = page.Wait_For(WM_APP_PROGRAMS_READ, 60000);
    ASSERT_NE(read, nullptr);
    // Moves the rows out of the message into this pointer, which owns them from here on.
    std::unique_ptr<Program_Rows> rows = Program_List_Reader::Take(read->lparam);
    // The recorded message still carries the pointer just taken, and the destructor of the page
    // would take it a second time. After the clear, read no longer points to anything valid.
    page.messages.clear();
    auto find = [&rows](const std::wstring &name) {
        return std::find_if(rows->begin(), rows->end(), [&](const Program_Row &row) { return row.name == name; });
    };
    // Has to be an ASSERT: the next lines dereference the iterator, which a missing row would
    // leave at the end.
    ASSERT_NE(find(L"HkReader App"), rows->end());
    EXPECT_EQ(find(L"HkReader App")->entry->version, L"2.0");
    EXPECT_FALSE(find(L"HkReader App")->update_or_system);
    ASSERT_NE(find(L"HkReader update"), rows->end());
    EXPECT_TRUE(find(L"HkReader update")->update_or_system);
    EXPECT_EQ(find(L"HkReader no command"), rows->end());
    for (const Program_Row &row : *rows)
        EXPECT_NE(row.entry->key_name, L"HkReaderNoName");

    // a reading stopped by closing posts nothing, and the wait handles messages meanwhile
    ASSERT_TRUE(reader.Stop_And_Wait(60000)); // the first one has ended
    ASSERT_TRUE(reader.Start());
    EXPECT_TRUE(reader.Stop_And_Wait(60000));
    // The record was emptied above, so only a message of the second reading could end this wait
    // early.
    EXPECT_EQ(page.Wait_For(WM_APP_PROGRAMS_READ, 300), nullptr);
}

TEST(Leftovers_Worker, SearchesThenRemovesOnlyTheTicked)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"worker");
    std::wstring folder = scratch + L"\\HkWorkerApp";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\a.txt", "a"));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\b.txt", "b"));
    AUninstall_Texts texts;
    texts.key_name = L"HkWorkerApp";
    texts.display_name = L"HkWorker App";
    texts.install_location = folder;
    AUninstall_Entry entry(true, false, texts, 0);
    Page_Window page;
    Leftovers_Worker worker(page.Get());
    // Leaves the install folder as the only place to search, so nothing the computer really holds
    // can add results. That is why no keys and exactly two files are expected.
    worker.Set_Search_Setup([&](ALeftovers_Search &search) {
        search.Set_Registry_Places({});
        search.Set_Shortcut_Folders({});
    });
    ASSERT_TRUE(worker.Start_Search(entry));
    ASSERT_NE(page.Wait_For(WM_APP_LEFTOVERS_FOUND, 60000), nullptr);
    EXPECT_EQ(page.Values_Of(WM_APP_LEFTOVERS_PROGRESS).back(), 100u);
    EXPECT_EQ(worker.Get_Install_Folder(), folder);
    EXPECT_TRUE(worker.Get_Keys().empty());
    ASSERT_EQ(worker.Get_Files().size(), 2u);
    page.messages.clear();
    const auto &found = worker.Get_Files();
    // Start_Removal takes places in the worker's own file list, so the place is looked up rather
    // than assuming the order in which the files were found.
    const size_t a_place = static_cast<size_t>(std::find(found.begin(), found.end(), folder + L"\\a.txt") - found.begin());
    // A file that was not found would give a place equal to the size, which is out of range.
    ASSERT_LT(a_place, found.size());
    ASSERT_TRUE(worker.Start_Removal({a_place}));
    auto removed = page.Wait_For(WM_APP_LEFTOVERS_REMOVED, 60000);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->wParam, 0u);
    EXPECT_EQ(GetFileAttributesW((folder + L"\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((folder + L"\\b.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    // a system folder as install location: nothing of it is listed
    texts.install_location = L"C:\\windows";
    AUninstall_Entry system(true, false, texts, 0);
    page.messages.clear();
    ASSERT_TRUE(worker.Start_Search(system));
    ASSERT_NE(page.Wait_For(WM_APP_LEFTOVERS_FOUND, 60000), nullptr);
    EXPECT_EQ(worker.Get_Install_Folder(), L"");
    EXPECT_TRUE(worker.Get_Files().empty());

    // a cancelled search posts no result
    page.messages.clear();
    // Drops the narrowing setup, so the cancelled search is not limited to the install folder.
    worker.Set_Search_Setup(nullptr);
    ASSERT_TRUE(worker.Start_Search(entry));
    worker.Cancel();
    // Waiting for the end first makes the missing message meaningful: a search still running would
    // also have posted nothing yet.
    EXPECT_TRUE(worker.Wait_Pumping(60000));
    EXPECT_EQ(page.Wait_For(WM_APP_LEFTOVERS_FOUND, 200), nullptr);
    // The worker has ended by now, so it no longer looks through the folder being deleted.
    TestPaths::Remove_Tree(scratch);
}

namespace {
// Atomic because the worker may ask for the token on its own thread while the test reads or resets
// the count.
std::atomic<int> leftover_token_requests{0};
// Stands in for the source of the user's token and behaves as if there were none: a null handle
// with the reason in error.
HANDLE No_User_Token(DWORD &error)
{
    ++leftover_token_requests;
    error = ERROR_NOT_FOUND;
    return nullptr;
}
}

// A per-user entry's leftovers are searched as the user: without the user's own token
// nothing is offered; a machine entry's search asks for none.
TEST(Leftovers_Worker, APerUserEntryIsSearchedOnlyWithTheUsersToken)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"worker-user");
    std::wstring folder = scratch + L"\\HkWorkerUserApp";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\a.txt", "a"));
    AUninstall_Texts texts;
    texts.key_name = L"HkWorkerUserApp";
    texts.display_name = L"HkWorker User App";
    texts.install_location = folder;
    Page_Window page;
    Leftovers_Worker worker(page.Get());
    worker.Set_User_Token_Source(&No_User_Token);
    worker.Set_Search_Setup([&](ALeftovers_Search &search) {
        search.Set_Registry_Places({});
        search.Set_Shortcut_Folders({});
    });
    // Both rounds use the same folder and texts and differ only in this flag. The user round asks
    // for the token once, gets none and offers no file; the machine round asks zero times and
    // finds a.txt.
    for (bool machine_wide : {false, true}) {
        SCOPED_TRACE(machine_wide ? "machine" : "user");
        leftover_token_requests = 0;
        AUninstall_Entry entry(true, machine_wide, texts, 0);
        page.messages.clear();
        ASSERT_TRUE(worker.Start_Search(entry));
        // A search without its token still has to post its end, or the page would wait for a
        // result that never comes.
        ASSERT_NE(page.Wait_For(WM_APP_LEFTOVERS_FOUND, 60000), nullptr);
        EXPECT_EQ(machine_wide ? 0 : 1, leftover_token_requests.load());
        EXPECT_EQ(machine_wide ? 1u : 0u, worker.Get_Files().size());
    }
    ASSERT_TRUE(worker.Wait_Pumping(60000));
    TestPaths::Remove_Tree(scratch);
}

namespace {
// Gives the place in the list of the first add-on with that name, or -1 if there is none. Places
// shift after a removal, so they must be looked up again.
int Row_Of(AList<APluginDescr *> &list, const std::wstring &name)
{
    for (int i = 0; i < list.count; ++i)
        if (name == list.items[i]->name.c_str())
            return i;
    return -1;
}

// Copies the records themselves and not the pointers, as a picture of what the page showed that
// does not follow later changes to the list.
std::vector<APluginDescr> Shown(AList<APluginDescr *> &list)
{
    std::vector<APluginDescr> rows;
    for (int i = 0; i < list.count; ++i)
        rows.push_back(*list.items[i]);
    return rows;
}
}

// Add-ons of the user and of the machine: one switched off, the others removed with the
// progress and the refresh; a list that changed under the page removes nothing.
TEST(Plugin_Remover, RemovesTheTickedWithProgressThenRefresh)
{
    CoInitialize(nullptr);
    const std::wstring menu = APlugin_List::MENU_EXT_KEY;
    // The order matters: the checks below use these places, and place 1 is the machine's
    // extension, which is planted with other values than the three menu entries.
    std::vector<std::pair<HKEY, std::wstring>> planted = {
        {HKEY_CURRENT_USER, menu + L"\\HkRemover User"},
        {HKEY_LOCAL_MACHINE, std::wstring(APlugin_List::EXTENSIONS_KEY) + L"\\{1A2B3C4D-0000-4000-8000-0000000000ED}"},
        {HKEY_CURRENT_USER, menu + L"\\HkRemover Third"},
        {HKEY_CURRENT_USER, menu + L"\\HkRemover Kept"}};
    for (auto &key : planted)
        if (key.first == HKEY_CURRENT_USER)
            ASSERT_TRUE(RegistryFixture::Set_Text(key.first, key.second, nullptr, L"res://hk.dll/1"));
    // The machine's extension is found further down by this MenuText, while the menu entries are
    // found by the names of their keys.
    ASSERT_TRUE(RegistryFixture::Set_Text(planted[1].first, planted[1].second, L"MenuText", L"HkRemover Machine"));
    ASSERT_TRUE(RegistryFixture::Set_Text(planted[1].first, planted[1].second, L"Exec", L"C:\\tools\\hk.exe"));
    // one switched off: its settings say so
    std::wstring off = L"{1A2B3C4D-0000-4000-8000-0000000000EE}";
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CLASSES_ROOT, L"CLSID\\" + off, nullptr, L"HkRemover Off"));
    EXPECT_FALSE(APlugin_List::Is_Addon_Disabled(off.c_str()));
    EXPECT_TRUE(APlugin_List::Set_Addon_Disabled((L"CLSID\\" + off).c_str()));
    EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(off.c_str()));
    // Both the class and the settings kept for it go before the list object is built, so this
    // add-on cannot turn up among its rows.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + off).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (L"CLSID\\" + off).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(APlugin_List::SETTINGS_KEY) + L"\\" + off).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(APlugin_List::SETTINGS_KEY) + L"\\" + off).c_str());

    APlugin_List plugins;
    Page_Window page;
    // The same window is given for both targets, so progress and refresh end up in one record.
    Plugin_Remover<APlugin_List> remover(plugins, page.Get(), page.Get());
    AList<APluginDescr *> &list = plugins.Get_Plugins();
    auto shown = Shown(list);
    std::vector<int> rows = {Row_Of(list, L"HkRemover User"), Row_Of(list, L"HkRemover Machine"),
                             Row_Of(list, L"HkRemover Third")};
    // Row_Of gives -1 for a missing add-on, and the rows are used as indexes right below.
    for (int row : rows)
        ASSERT_GE(row, 0);

    // the list changed since it was shown: nothing is removed
    auto stale = shown;
    // Same add-ons, but two of the chosen places now hold each other's record. Start must compare
    // what stands at the ticked places, since a matching length is not enough.
    std::swap(stale[rows[0]], stale[rows[1]]);
    EXPECT_EQ(remover.Start(rows, stale), Plugin_Remover<APlugin_List>::LIST_CHANGED);

    ASSERT_EQ(remover.Start(rows, Shown(plugins.Get_Plugins())), Plugin_Remover<APlugin_List>::STARTED);
    ASSERT_NE(page.Wait_For(WM_APP_LIST_REFRESH, 60000), nullptr);
    // One value after each of three removals: 100 / 3 is 33, 200 / 3 is 66 and 300 / 3 is 100.
    EXPECT_EQ(page.Values_Of(WM_PLUGIN_REMOVAL_PROGRESS), (std::vector<WPARAM>{33, 66, 100}));
    EXPECT_FALSE(RegistryFixture::Key_Exists(planted[0].first, planted[0].second));
    EXPECT_FALSE(RegistryFixture::Key_Exists(planted[1].first, planted[1].second));
    EXPECT_FALSE(RegistryFixture::Key_Exists(planted[2].first, planted[2].second));
    EXPECT_TRUE(RegistryFixture::Key_Exists(planted[3].first, planted[3].second));

    // a stop asked after the removal had ended does not stop the next one
    remover.Cancel();
    page.messages.clear();
    // The list is fetched and the row looked up afresh, because the three removals moved the
    // remaining entries.
    AList<APluginDescr *> &again = plugins.Get_Plugins();
    // the refresh is posted just before the remover's thread ends
    for (int i = 0; i < 200 && remover.Is_Running(); ++i)
        Sleep(25);
    ASSERT_EQ(remover.Start({Row_Of(again, L"HkRemover Kept")}, Shown(again)), Plugin_Remover<APlugin_List>::STARTED);
    ASSERT_NE(page.Wait_For(WM_APP_LIST_REFRESH, 60000), nullptr);
    // Had the earlier Cancel lasted into this run, the key would still be there.
    EXPECT_FALSE(RegistryFixture::Key_Exists(planted[3].first, planted[3].second));

    // Clears up whatever remains; for keys already removed the calls simply fail.
    for (auto &key : planted)
        RegDeleteTreeW(key.first, key.second.c_str()), RegDeleteKeyW(key.first, key.second.c_str());
    CoUninitialize();
}

namespace {
// Global because the sink is a plain function with no object to write to; the test empties it
// before its first run.
std::vector<std::pair<HWND, std::wstring>> told_on;
void Keep_Told(HWND owner, const std::wstring &text)
{
    told_on.push_back({owner, text});
}
}

// The page's uninstaller thread: the owner takes no input while an uninstaller runs and a
// second start of the program is refused; then what the run tells is shown on the owner, the
// owner takes input again and WM_UNINSTALL_DONE brings it the entry and the result. An entry
// uninstalled already starts nothing and posts nothing.
TEST(Uninstall_Worker, RunsOffThePagesThreadAndTellsTheOwner)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"uninstall_worker");
    const std::wstring record = folder + L"\\record.txt";
    Uninstall_Fixture::Result_Window owner;
    // The sink belongs to the class and not to one worker, so it outlasts this test unless it is
    // reset at the end.
    Uninstall_Worker::Set_Refusal_Sink(&Keep_Told);
    told_on.clear();
    Uninstall_Worker worker(owner.Get(), nullptr);
    // Each entry lives on the heap at a fixed address, because the final message identifies it by
    // that address. It has to outlive its run.
    auto entry_of = [&](const wchar_t *key, const std::wstring &command) {
        AUninstall_Texts texts;
        texts.key_name = key;
        texts.display_name = std::wstring(L"HkWorker ") + key;
        texts.uninstall_command = command;
        return std::make_unique<AUninstall_Entry>(true, false, texts, 0);
    };
    // the stand-in is built beside the uninstall tests
    const std::wstring fake = folder + L"\\fake_uninstaller.exe";
    ASSERT_TRUE(CopyFileW((std::filesystem::path(TestPaths::Executable_Folder()).parent_path() / L"uninstall" /
                           L"fake_uninstaller.exe")
                              .c_str(),
                          fake.c_str(), FALSE));
    // After the record file come the exit code, 0 here, and a sleep that keeps the uninstaller
    // running while the owner's state is checked.
    auto slow = entry_of(L"HkWorkerSlow", fake + L" " + record + L" 0 sleep 1500");
    ASSERT_TRUE(worker.Start(*slow));
    EXPECT_TRUE(slow->Is_Uninstall_Running());
    EXPECT_FALSE(worker.Start(*slow)) << "one uninstaller per program at a time";
    // the worker's disabling waits for this thread to take what it sends
    for (int i = 0; i < 100 && IsWindowEnabled(owner.Get()); ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
    EXPECT_FALSE(IsWindowEnabled(owner.Get())) << "the owner took input meanwhile";
    ASSERT_TRUE(owner.Wait(60000));
    ASSERT_EQ(owner.results.size(), 1u);
    // The message carries the entry's address in wParam and the uninstaller's exit code as the
    // result.
    EXPECT_EQ(owner.results[0].first, reinterpret_cast<WPARAM>(slow.get()));
    EXPECT_EQ(owner.results[0].second, 0);
    // The owner must take input again by the time the final message has arrived, not at some later
    // moment.
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    EXPECT_FALSE(slow->Is_Uninstall_Running());
    EXPECT_TRUE(slow->uninstalled);
    // A run that succeeds tells the user nothing; the failing one below tells exactly one text.
    EXPECT_TRUE(told_on.empty());

    // Exit code 5 has to come through unchanged as the result, and the text shown on the owner has
    // to name the program.
    auto failing = entry_of(L"HkWorkerFailing", fake + L" " + record + L" 5");
    ASSERT_TRUE(worker.Start(*failing));
    ASSERT_TRUE(owner.Wait(60000));
    ASSERT_EQ(owner.results.size(), 2u);
    EXPECT_EQ(owner.results[1].first, reinterpret_cast<WPARAM>(failing.get()));
    EXPECT_EQ(owner.results[1].second, 5);
    ASSERT_EQ(told_on.size(), 1u);
    EXPECT_EQ(told_on[0].first, owner.Get());
    EXPECT_NE(told_on[0].second.find(failing->display_name), std::wstring::npos);
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));

    // Start still returns true for an uninstalled entry, so a caller cannot conclude from it that
    // a final message will follow.
    ASSERT_TRUE(worker.Start(*slow));
    EXPECT_FALSE(owner.Wait(1000)) << "an uninstalled entry posted";
    EXPECT_FALSE(slow->Is_Uninstall_Running());
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    // One line from the slow run and one from the failing run; a third would mean the last Start
    // had launched the uninstaller again.
    EXPECT_EQ(Uninstall_Fixture::Recorded_Lines(record).size(), 2u);
    Uninstall_Worker::Set_Refusal_Sink(nullptr);
    TestPaths::Remove_Tree(folder);
}
