// Times a full restore by the program's importer against the registry editor's "/S" of the
// same file in the same run. A tree of about 320,000 keys (a vendor, products, settings
// keys, each key with a text, a number and a few bytes) is planted below
// HKCU\Software\HkBenchRestore, exported once by the editor ("/E"), then removed and
// imported by each in turn (the two taking turns at going first), best of two rounds each;
// the tree is compared with the planted one by its key and value counts, and a turn that
// left another tree counts toward no figure. Both are printed against a bare loop that only
// creates the same keys and sets the same values, the least a restore can cost. Run it
// inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_restore.exe [keys]
// It ends with 2 when the importer takes longer than the editor.

#include <windows.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "Best_Turn.h"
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
    const int keys = argc > 1 ? std::atoi(argv[1]) : 320000;
    RegDeleteTreeW(HKEY_CURRENT_USER, Tree);
    if (!Plant(keys)) {
        std::printf("the tree could not be planted\n");
        return 1;
    }
    unsigned long long planted_keys = 0, planted_values = 0;
    Count(planted_keys, planted_values);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"hk-bench-restore.reg";
    auto start = std::chrono::steady_clock::now();
    if (!RegistryFixture::Run_Registry_Editor(L"/E \"" + file + L"\" HKEY_CURRENT_USER\\" + Tree)) {
        std::printf("the editor did not export the tree\n");
        return 1;
    }
    std::printf("%llu keys, %llu values, exported by the editor in %.2f s\n", planted_keys, planted_values,
                Seconds_Since(start));

    {
        std::vector<char> bytes;
        Read_All(file, bytes);
        Null_Sink sink;
        start = std::chrono::steady_clock::now();
        Reg_File_Reader::Read(bytes.data(), bytes.size(), sink);
        std::printf("the reader alone, writing nothing: %.2f s\n", Seconds_Since(start));
    }
    // a turn that left another tree counts toward no figure
    Best_Time best_editor("editor /S"), best_ours("importer"), best_bare("bare loop");
    Best_Time *const bests[3] = {&best_editor, &best_ours, &best_bare};
    bool same = true;
    const char *const names[3] = {"editor /S", "importer", "bare loop"};
    for (int round = 0; round < 2; ++round) {
        // the editor and the importer take turns at going first
        for (int turn = 0; turn < 3; ++turn) {
            const int which = turn == 2 ? 2 : (turn + round) % 2;
            RegDeleteTreeW(HKEY_CURRENT_USER, Tree);
            RegFlushKey(HKEY_CURRENT_USER);
            start = std::chrono::steady_clock::now();
            const double processor_start = Processor_Seconds();
            double processor = 0;
            bool ok;
            if (which == 1) {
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
    DeleteFileW(file.c_str());
    for (const Best_Time *best : bests)
        best->Tell_Left_Out();
    if (!best_editor.Known() || !best_ours.Known() || !best_bare.Known())
        return 1;
    const double ratio = best_ours.Seconds() / best_editor.Seconds();
    std::printf("best: editor %.2f s, importer %.2f s, bare loop %.2f s\n", best_editor.Seconds(), best_ours.Seconds(),
                best_bare.Seconds());
    std::printf("importer / editor %.2f (at most 1.0); against the bare loop: importer %.2f, editor %.2f\n", ratio,
                best_ours.Seconds() / best_bare.Seconds(), best_editor.Seconds() / best_bare.Seconds());
    if (!same)
        return 1;
    return ratio > 1.0 ? 2 : 0;
}
