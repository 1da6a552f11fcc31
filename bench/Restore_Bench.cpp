// Times a full restore by the program's importer against the registry editor's "/S" of the
// same file in the same run. A tree of about 320,000 keys (a vendor, products, settings
// keys, each key with a text, a number and a few bytes) is planted below
// HKCU\Software\HkBenchRestore, exported once by the editor ("/E"), then removed and
// imported by each in turn (the two taking turns at going first), best of two rounds each;
// the tree is compared with the planted one by its key and value counts, and a turn that
// left another tree counts toward no figure. Both are printed against a bare loop that only
// creates the same keys and sets the same values, the least a restore can cost. Run it
// inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_restore.exe [keys] [--job] [--rounds N]
// --job times the restore as the user starts it instead of the importer alone: the program's
// backup of the user's hive is made once, with the tree in it, and the engine's restore job
// of that backup (its questions answered yes, as the page asks them) takes turns with the
// editor's "/S" of the backup's own file. It ends with 2 when the importer (or the restore
// job) takes longer than the editor.

#include <windows.h>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>
#include "ABackup_Descr.h"
#include "ABackup_Digests.h"
#include "ARegistry.h"
#include "AsCore.h"
#include "Best_Turn.h"
#include "Hive_Table.h"
#include "Reg_File_Importer.h"
#include "Reg_File_Reader.h"
#include "RegistryFixture.h"

namespace {
const wchar_t Tree[] = L"Software\\HkBenchRestore";

double Seconds_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// this process's processor time so far, user and kernel: what a turn in it costs besides the
// registry's own work, which the wineserver does
double Processor_Seconds()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    auto ticks = [](const FILETIME &time) {
        return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e7;
}

// Also the bare loop: each key made from the root in one call, its three values set.
bool Plant(int keys, bool quiet = false)
{
    const int per_product = 40, per_vendor = 20 * per_product;
    int made = 0;
    for (int vendor = 0; made < keys; ++vendor) {
        for (int product = 0; product < per_vendor / per_product && made < keys; ++product) {
            for (int setting = 0; setting < per_product && made < keys; ++setting, ++made) {
                const std::wstring path = std::wstring(Tree) + L"\\Vendor " + std::to_wstring(vendor) +
                                          L"\\Product " + std::to_wstring(product) + L"\\Settings " +
                                          std::to_wstring(setting);
                HKEY key = nullptr;
                if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                    nullptr) != ERROR_SUCCESS)
                    return false;
                const std::wstring text = L"C:\\Program Files\\Vendor " + std::to_wstring(vendor) + L"\\app.exe";
                const DWORD number = static_cast<DWORD>(made);
                const BYTE bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
                RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
                RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), 4);
                RegSetValueExW(key, L"Data", 0, REG_BINARY, bytes, sizeof(bytes));
                RegCloseKey(key);
            }
        }
        if (vendor % 20 == 0 && !quiet)
            std::printf("planted %d keys\n", made);
    }
    return true;
}

// keys and values of the tree, without a recursion
void Count(unsigned long long &keys, unsigned long long &values)
{
    keys = values = 0;
    std::vector<std::wstring> left = {Tree};
    while (!left.empty()) {
        const std::wstring path = left.back();
        left.pop_back();
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        DWORD subkeys = 0, count = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &count, nullptr, nullptr,
                         nullptr, nullptr);
        ++keys;
        values += count;
        for (DWORD i = 0; i < subkeys; ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
                left.push_back(path + L"\\" + name);
        }
        RegCloseKey(key);
    }
}

// what the reader costs alone: every line read, nothing written
class Null_Sink : public Reg_File_Reader::Sink {
    void Section(const std::wstring &, bool) override {}
    void Value(const std::wstring &, DWORD, const BYTE *, DWORD) override {}
    void Delete_Value(const std::wstring &) override {}
    void Malformed(size_t, const std::wstring &) override {}
};

// A message-only window on this thread that the engine reports to, pumped until its job ends.
class Job_Watch {
public:
    Job_Watch()
    {
        WNDCLASSW window_class = {};
        window_class.lpfnWndProc = &Job_Watch::Procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"HkBenchRestoreJob";
        RegisterClassW(&window_class);
        window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Job_Watch() { DestroyWindow(window); }
    HWND Window() const { return window; }
    // true when the job ended done, with nothing left undone
    bool Wait()
    {
        ended = false;
        while (!ended) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        return done && Job_Outcome(end) == JOB_OUTCOME_DONE;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto *watch = reinterpret_cast<Job_Watch *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (watch && (message == WM_ENGINE_JOB_DONE || message == WM_ENGINE_JOB_ABORTED)) {
            watch->ended = true;
            watch->done = message == WM_ENGINE_JOB_DONE;
            watch->end = lparam;
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window = nullptr;
    bool ended = false;
    bool done = false;
    LPARAM end = 0;
};

// The restore as the page starts it: the backup resolved afresh, refused where the page
// refuses it, its questions answered yes, the job started and waited for.
bool Restore_As_The_Page(AsCore &engine, Job_Watch &watch, const AString &entry_name)
{
    const int mask = HIVE_BIT_CURRENT_USER;
    const Restorable_Backup backup = engine.Resolve_Backup(entry_name);
    if (engine.Restore_Refusal(backup, mask) != 0)
        return false;
    const bool unverified = !backup.Verifiable();
    if (unverified && !backup.Earlier())
        return false;
    const int unrecorded = unverified ? 0 : engine.Unrecorded_Hives(backup, mask);
    return engine.Start_Restore(backup, mask, nullptr, unverified || unrecorded != 0) && watch.Wait() &&
           engine.Get_Restore_Left_Out() == 0;
}

bool Read_All(const std::wstring &path, std::vector<char> &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    const bool ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                    read == bytes.size();
    CloseHandle(file);
    return ok;
}
}

int main(int argc, char **argv)
{
    int keys = 320000, rounds = 2;
    bool job = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--job"))
            job = true;
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::atoi(argv[i]) > 0)
            keys = std::atoi(argv[i]);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, Tree);
    if (!Plant(keys)) {
        std::printf("the tree could not be planted\n");
        return 1;
    }
    unsigned long long planted_keys = 0, planted_values = 0;
    Count(planted_keys, planted_values);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring file = std::wstring(temp) + L"hk-bench-restore.reg";
    auto start = std::chrono::steady_clock::now();
    // the restore job's engine, with a data folder of its own; the backup's, kept apart so
    // that its undo removes the backup at the end
    Job_Watch watch;
    const std::wstring app_data = std::wstring(temp) + L"hk-bench-restore-data";
    std::unique_ptr<AsCore> backup_engine, engine;
    AString entry_name;
    if (job) {
        CreateDirectoryW(app_data.c_str(), nullptr);
        backup_engine = std::make_unique<AsCore>(nullptr);
        engine = std::make_unique<AsCore>(nullptr);
        for (AsCore *each : {backup_engine.get(), engine.get()}) {
            each->Set_Window(watch.Window());
            each->Set_App_Data_Folder(AString(app_data.c_str()));
        }
        ADate_Time date;
        AString folder, name;
        backup_engine->Create_Backup_Folder(date, folder, name);
        if (!backup_engine->Start_Backup(folder, date, BACKUP_KIND_MANUAL, BACKUP_SCOPE_CUSTOM, HIVE_BIT_CURRENT_USER) ||
            !watch.Wait()) {
            std::printf("the program did not back up the user's hive\n");
            return 1;
        }
        AList<ABackup_Descr *> list;
        backup_engine->Load_Backups(list);
        for (int i = 0; i < list.count; ++i) {
            if (list.items[i]->Get_Path() == folder)
                entry_name = list.items[i]->entry_name;
            delete list.items[i];
        }
        list.Clear();
        file = std::wstring(folder.c_str()) + L"\\" + Hive_Table::Of_Bit(HIVE_BIT_CURRENT_USER)->file;
        std::printf("%llu keys, %llu values, the user's hive backed up by the program in %.2f s\n", planted_keys,
                    planted_values, Seconds_Since(start));
        if (entry_name.length == 0) {
            std::printf("the backup has no entry\n");
            backup_engine->Delete_Backup();
            return 1;
        }
    } else {
        if (!RegistryFixture::Run_Registry_Editor(L"/E \"" + file + L"\" HKEY_CURRENT_USER\\" + Tree)) {
            std::printf("the editor did not export the tree\n");
            return 1;
        }
        std::printf("%llu keys, %llu values, exported by the editor in %.2f s\n", planted_keys, planted_values,
                    Seconds_Since(start));
    }

    {
        std::vector<char> bytes;
        Read_All(file, bytes);
        Null_Sink sink;
        start = std::chrono::steady_clock::now();
        Reg_File_Reader::Read(bytes.data(), bytes.size(), sink);
        std::printf("the reader alone, writing nothing: %.2f s\n", Seconds_Since(start));
    }
    // a turn that left another tree counts toward no figure
    const char *const ours = job ? "restore job" : "importer";
    Best_Time best_editor("editor /S"), best_ours(ours), best_bare("bare loop");
    Best_Time *const bests[3] = {&best_editor, &best_ours, &best_bare};
    bool same = true;
    const char *const names[3] = {"editor /S", ours, "bare loop"};
    for (int round = 0; round < rounds; ++round) {
        // the editor and the importer take turns at going first
        for (int turn = 0; turn < 3; ++turn) {
            const int which = turn == 2 ? 2 : (turn + round) % 2;
            RegDeleteTreeW(HKEY_CURRENT_USER, Tree);
            RegFlushKey(HKEY_CURRENT_USER);
            start = std::chrono::steady_clock::now();
            const double processor_start = Processor_Seconds();
            double processor = 0;
            bool ok;
            if (which == 1 && job) {
                // the job runs on the engine's worker: its processor time is the process's
                ok = Restore_As_The_Page(*engine, watch, entry_name);
                processor = Processor_Seconds() - processor_start;
            } else if (which == 1) {
                // as a restore does it: the whole file read once, imported, the root flushed
                std::vector<char> bytes;
                Reg_File_Importer importer;
                ok = Read_All(file, bytes);
                const double read = Seconds_Since(start);
                ok = ok && importer.Import(bytes.data(), bytes.size());
                const double imported = Seconds_Since(start);
                ok = ok && importer.Flush() && importer.Left_Out() == 0;
                processor = Processor_Seconds() - processor_start;
                std::printf("  importer: file read %.2f s, imported %.2f s, flushed %.2f s\n", read, imported - read,
                            Seconds_Since(start) - imported);
            } else if (which == 0) {
                ok = RegistryFixture::Run_Registry_Editor(L"/S \"" + file + L"\"", &processor) &&
                     RegFlushKey(HKEY_CURRENT_USER) == ERROR_SUCCESS;
            } else {
                ok = Plant(keys, true) && RegFlushKey(HKEY_CURRENT_USER) == ERROR_SUCCESS;
                processor = Processor_Seconds() - processor_start;
            }
            const double seconds = Seconds_Since(start);
            unsigned long long got_keys = 0, got_values = 0;
            Count(got_keys, got_values);
            const bool whole = ok && got_keys == planted_keys && got_values == planted_values;
            same = same && whole;
            std::printf("round %d, %s: %.2f s, its process's processor time %.2f s (%.1f us a key)%s\n", round + 1,
                        names[which], seconds, processor, processor * 1e6 / static_cast<double>(planted_keys),
                        whole ? "" : " (NOT THE SAME TREE)");
            bests[which]->Offer({}, seconds, whole);
        }
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, Tree);
    if (job) {
        backup_engine->Delete_Backup();
        // the levels the engine made below the data folder, emptied by the backup's undo
        std::wstring level = backup_engine->Get_Backups_Folder().c_str();
        while (level.size() > app_data.size() && level.find_last_of(L'\\') != std::wstring::npos) {
            RemoveDirectoryW(level.c_str());
            level.erase(level.find_last_of(L'\\'));
        }
        RemoveDirectoryW(app_data.c_str());
    } else {
        DeleteFileW(file.c_str());
    }
    for (const Best_Time *best : bests)
        best->Tell_Left_Out();
    if (!best_editor.Known() || !best_ours.Known() || !best_bare.Known())
        return 1;
    const double ratio = best_ours.Seconds() / best_editor.Seconds();
    std::printf("best: editor %.2f s, %s %.2f s, bare loop %.2f s\n", best_editor.Seconds(), ours, best_ours.Seconds(),
                best_bare.Seconds());
    std::printf("%s / editor %.2f (at most 1.0); against the bare loop: %s %.2f, editor %.2f\n", ours, ratio, ours,
                best_ours.Seconds() / best_bare.Seconds(), best_editor.Seconds() / best_bare.Seconds());
    if (!same)
        return 1;
    return ratio > 1.0 ? 2 : 0;
}
