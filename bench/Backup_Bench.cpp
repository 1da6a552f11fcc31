// A full backup of the machine's and the user's hives over a registry the size of a used
// machine: the program's own writer against the registry editor's export of the same hives,
// in turns, in the same run. Prints each run's times and the best of each, of the rounds whose
// backups both ended whole, and the ratio.
// --keep leaves the planted keys for the next run; --rounds N (3 unless told).

#include <windows.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include "ARegistry.h"
#include "Bench_Machine_Registry.h"
#include "Best_Turn.h"
#include "RegistryFixture.h"

namespace {
// The name serves twice over: as the key handed to the registry editor, and as the stem of the
// .reg file looked for in both backup folders.
struct Hive {
    int bit;
    const wchar_t *name;
};
const Hive Hives[] = {{HIVE_BIT_CURRENT_USER, L"HKEY_CURRENT_USER"}, {HIVE_BIT_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"}};

// The steady clock does not jump when the system time is set, so a round's length cannot come out
// shortened or negative.
double Seconds_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns -1 for a file that cannot be read, which the size report then prints as it stands.
long long File_Size(const std::wstring &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    bool keep = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        // A last --rounds with no number after it is passed over and the count stays 3; otherwise
        // ++i consumes the number so that it is not read as an option.
        if (wcscmp(argv[i], L"--keep") == 0)
            keep = true;
        else if (wcscmp(argv[i], L"--rounds") == 0 && i + 1 < argc)
            rounds = _wtoi(argv[++i]);
    }
    if (!Bench_Machine_Registry::Planted()) {
        std::printf("planting %d keys\n", Bench_Machine_Registry::Key_Count());
        if (!Bench_Machine_Registry::Plant()) {
            std::printf("the keys could not be planted\n");
            // Takes back whatever part was planted before the failure.
            Bench_Machine_Registry::Remove();
            return 2;
        }
    } else {
        std::printf("using the %d keys planted before\n", Bench_Machine_Registry::Key_Count());
    }
    wchar_t temp[MAX_PATH + 1];
    // The path comes back with its trailing backslash, so the folder names are appended directly.
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring ours = std::wstring(temp) + L"hk-bench-backup-ours";
    const std::wstring theirs = std::wstring(temp) + L"hk-bench-backup-editor";
    CreateDirectoryW(ours.c_str(), nullptr);
    CreateDirectoryW(theirs.c_str(), nullptr);

    // a round whose backup failed counts toward no figure
    Best_Time best_ours("writer"), best_theirs("registry editor");
    int result = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        // Built inside the timed span, so the writer's figure includes its construction.
        ARegistry registry;
        std::atomic<bool> run(true);
        const int failed =
            registry.Export_Hives(HIVE_BIT_CURRENT_USER | HIVE_BIT_LOCAL_MACHINE, ours.c_str(), &run);
        const double our_time = Seconds_Since(start);

        start = std::chrono::steady_clock::now();
        bool editor_ok = true;
        for (const Hive &hive : Hives) {
            const std::wstring file = theirs + L"\\" + hive.name + L".reg";
            // Clears the editor's file of an earlier round, so that the size reported at the end
            // cannot be that of an old backup.
            DeleteFileW(file.c_str());
            // The call stands left of && so that the second hive is still exported after the first
            // one failed.
            editor_ok = RegistryFixture::Run_Registry_Editor(L"/E \"" + file + L"\" " + hive.name) && editor_ok;
        }
        const double their_time = Seconds_Since(start);
        if (failed != 0 || !editor_ok) {
            std::printf("round %d: a backup failed (ours 0x%x, editor %s)\n", round + 1, failed,
                        editor_ok ? "done" : "failed");
            // One failed round settles the exit code at 2, even if later rounds succeed and the
            // ratio is within the target.
            result = 2;
        }
        std::printf("round %d: writer %.2f s, registry editor %.2f s\n", round + 1, our_time, their_time);
        best_ours.Offer({}, our_time, failed == 0);
        best_theirs.Offer({}, their_time, editor_ok);
    }
    // The sizes are those the last round left. The files must go before the folders, because
    // RemoveDirectoryW takes only empty ones.
    for (const Hive &hive : Hives) {
        std::printf("%ls.reg: writer %lld bytes, registry editor %lld bytes\n", hive.name,
                    File_Size(ours + L"\\" + hive.name + L".reg"), File_Size(theirs + L"\\" + hive.name + L".reg"));
        DeleteFileW((ours + L"\\" + hive.name + L".reg").c_str());
        DeleteFileW((theirs + L"\\" + hive.name + L".reg").c_str());
    }
    RemoveDirectoryW(ours.c_str());
    RemoveDirectoryW(theirs.c_str());
    best_ours.Tell_Left_Out();
    best_theirs.Tell_Left_Out();
    if (!keep)
        Bench_Machine_Registry::Remove();
    // Without a whole turn on either side there is no time to divide by.
    if (!best_ours.Known() || !best_theirs.Known())
        return 2;
    const double ratio = best_ours.Seconds() / best_theirs.Seconds();
    std::printf("best: writer %.2f s, registry editor %.2f s, ratio %.2f (target at most 1.2)\n", best_ours.Seconds(),
                best_theirs.Seconds(), ratio);
    // 5.5 s against 5.0 s is a ratio of 1.10 and ends with 0; 6.5 s against 5.0 s is 1.30 and ends
    // with 1.
    return result != 0 ? result : (ratio <= 1.2 ? 0 : 1);
}
