// Times the file remover against a bare DeleteFileW loop over an identical tree: 20,000
// generated files in 200 folders below C:\hk-bench-clean, made afresh before every timed
// removal. The remover gets the files as the scanner found them (with their identities), in
// the scanner's order; the loop deletes the same paths in the same order. With 1 and with 4
// removers (4 threads of the loop), each over its own share of the folders. Run it inside
// the sandbox:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_file_clean.exe [removers...]
// (given remover counts: only those, without the steps below).
// Then what each step of a checked removal costs a file, over the first 20 folders, each
// sequence run as the remover runs it (a folder opened once, its files opened relative to
// it without following a link), against the bare loop over the same files, the least a
// removal that checks the file's name costs, and the remover's own road over the same files.
// It ends with 1 when a file stayed or a figure is missing, with 2 when the remover's road
// takes more than 1.05 times that least checked removal.

#include <windows.h>
#include <winternl.h>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Bench_Files.h"
#include "Best_Turn.h"
#include "Checked_Removal.h"
#include "FileRemover.h"
#include "Scanner.h"

namespace {

const wchar_t Root[] = L"C:\\hk-bench-clean";
const int Folders = 200;
const int Files_Each = 100;

bool Make_Tree(int folders = Folders)
{
    Remove_Tree(Root);
    CreateDirectoryW(Root, nullptr);
    for (int folder = 0; folder < folders; ++folder) {
        std::wstring path = std::wstring(Root) + L"\\dir" + std::to_wstring(folder);
        CreateDirectoryW(path.c_str(), nullptr);
        for (int file = 0; file < Files_Each; ++file) {
            std::wstring name = path + L"\\file" + std::to_wstring(file) + (file % 7 == 0 ? L".log" : L".tmp");
            HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (handle == INVALID_HANDLE_VALUE)
                return false;
            DWORD written = 0;
            WriteFile(handle, "x", 1, &written, nullptr);
            CloseHandle(handle);
        }
    }
    return true;
}

// The files as the scanner finds them, with their identities, in its order.
std::list<FileSystem::Scanned_File> Scan_Tree()
{
    FileSystem::Scanner scanner;
    scanner.SetThreadCount(1);
    std::mutex lock;
    std::condition_variable idle;
    bool done = false;
    scanner.ConnectStateChanged([&](FileSystem::Scanner::State::Enumeration state) {
        if (state != FileSystem::Scanner::State::Done)
            return;
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        idle.notify_all();
    });
    scanner.Start({Root}, {}, {L"*"});
    std::unique_lock<std::mutex> guard(lock);
    idle.wait(guard, [&] { return done; });
    return scanner.GetScannedFiles();
}

// the files split by folder into shares, a folder's files kept together
std::vector<std::list<FileSystem::Scanned_File>> Shares(const std::list<FileSystem::Scanned_File> &files, int count)
{
    std::vector<std::list<FileSystem::Scanned_File>> shares(count);
    std::wstring last_folder;
    int share = -1;
    for (const FileSystem::Scanned_File &file : files) {
        std::wstring folder = file.path.substr(0, file.path.find_last_of(L'/'));
        if (folder != last_folder) {
            last_folder = folder;
            share = (share + 1) % count;
        }
        shares[share].push_back(file);
    }
    return shares;
}

std::wstring Native(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

double Bare_Delete(const std::vector<std::list<FileSystem::Scanned_File>> &shares, long long &deleted)
{
    std::vector<std::vector<std::wstring>> paths(shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i)
        for (const FileSystem::Scanned_File &file : shares[i])
            paths[i].push_back(Native(file.path));
    std::vector<long long> counts(shares.size(), 0);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < shares.size(); ++i)
        threads.emplace_back([&, i] {
            for (const std::wstring &path : paths[i])
                if (DeleteFileW(path.c_str()))
                    ++counts[i];
        });
    for (std::thread &thread : threads)
        thread.join();
    double seconds = Seconds_Since(start);
    deleted = 0;
    for (long long count : counts)
        deleted += count;
    return seconds;
}

double Remover_Delete(const std::vector<std::list<FileSystem::Scanned_File>> &shares, long long &deleted)
{
    std::vector<std::unique_ptr<FileSystem::FileRemover>> removers;
    std::mutex lock;
    std::condition_variable finished;
    std::size_t done = 0;
    std::vector<long long> counts(shares.size(), 0);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        removers.push_back(std::make_unique<FileSystem::FileRemover>());
        removers.back()->ConnectFileRemoved([&counts, i](std::uint64_t, std::uint64_t, std::wstring) { ++counts[i]; });
        removers.back()->ConnectStateChanged([&](FileSystem::FileRemover::State::Enumeration state) {
            if (state != FileSystem::FileRemover::State::Done)
                return;
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            finished.notify_all();
        });
    }
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    for (std::size_t i = 0; i < shares.size(); ++i)
        removers[i]->StartScanned(shares[i]);
    {
        std::unique_lock<std::mutex> guard(lock);
        finished.wait(guard, [&] { return done == shares.size(); });
    }
    double seconds = Seconds_Since(start);
    deleted = 0;
    for (long long count : counts)
        deleted += count;
    return seconds;
}

// The steps of a checked removal, each sequence up to Name a superset of the one before.
// Name_Only: the least a removal that checks the name costs, the name read without the
// file's other facts (which Wine answers through the file's descriptor, one more request).
// Remover: the remover's own road over the same files, as the engine drives it (files held
// ahead a folder at a time, each removed only when it is still the file the scan found).
enum class Steps { Open_Close, Delete, Facts, Name, Name_Only, Remover, Bare };

const char *Step_Name(Steps steps)
{
    switch (steps) {
    case Steps::Open_Close:
        return "open relative to the folder, close";
    case Steps::Delete:
        return "  + delete through the handle";
    case Steps::Facts:
        return "  + attributes and identity";
    case Steps::Name:
        return "  + full name";
    case Steps::Name_Only:
        return "open, object name only, delete, close";
    case Steps::Remover:
        return "the remover's own road";
    case Steps::Bare:
        break;
    }
    return "bare DeleteFileW";
}

// The remover's own road over the files the scan found, held as the engine holds them.
double Time_Remover(const std::list<FileSystem::Scanned_File> &files, long long &deleted)
{
    const std::size_t Held_At_Once = 128;
    std::vector<std::wstring> paths;
    std::vector<Checked_Removal::File_Identity> identities;
    for (const FileSystem::Scanned_File &file : files) {
        paths.push_back(L"\\\\?\\" + Native(file.path));
        identities.push_back({file.identity.volume, file.identity.index});
    }
    deleted = 0;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    {
        Checked_Removal::Folder_Remover remover;
        std::size_t held_until = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i >= held_until) {
                std::vector<std::wstring> ahead(paths.begin() + static_cast<std::ptrdiff_t>(i),
                                                paths.begin() + static_cast<std::ptrdiff_t>(
                                                                    std::min(paths.size(), i + Held_At_Once)));
                held_until = i + std::max<std::size_t>(remover.Hold(ahead), 1);
            }
            deleted += remover.Remove_File(paths[i], &identities[i], true) == Checked_Removal::Outcome::Removed;
        }
    }
    return Seconds_Since(start);
}

// Seconds for the files of the first `folders` folders; deleted counts the files gone.
double Time_Steps(Steps steps, int folders, long long &deleted)
{
    if (steps == Steps::Remover) {
        // the scan is not timed: the remover gets its list as the program gives it
        return Time_Remover(Scan_Tree(), deleted);
    }
    std::vector<BYTE> name_buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    deleted = 0;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    for (int folder = 0; folder < folders; ++folder) {
        std::wstring path = std::wstring(Root) + L"\\dir" + std::to_wstring(folder);
        HANDLE directory = INVALID_HANDLE_VALUE;
        if (steps != Steps::Bare)
            directory = CreateFileW(path.c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        for (int file = 0; file < Files_Each; ++file) {
            std::wstring name = L"file" + std::to_wstring(file) + (file % 7 == 0 ? L".log" : L".tmp");
            if (steps == Steps::Bare) {
                deleted += DeleteFileW((path + L"\\" + name).c_str()) != FALSE;
                continue;
            }
            UNICODE_STRING object_name;
            object_name.Buffer = const_cast<PWSTR>(name.c_str());
            object_name.Length = object_name.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
            OBJECT_ATTRIBUTES attributes;
            InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, directory, nullptr);
            IO_STATUS_BLOCK io = {};
            HANDLE entry = nullptr;
            if (NtCreateFile(&entry, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, &attributes,
                             &io, nullptr, 0, 0, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr,
                             0) != 0)
                continue;
            if (steps == Steps::Facts || steps == Steps::Name) {
                FILE_BASIC_INFO basic = {};
                GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof(basic));
                FILE_INTERNAL_INFORMATION internal = {};
                NtQueryInformationFile(entry, &io, &internal, sizeof(internal),
                                       static_cast<FILE_INFORMATION_CLASS>(6)); // FileInternalInformation
            }
            if (steps == Steps::Name_Only) {
                ULONG length = 0;
                NtQueryObject(entry, static_cast<OBJECT_INFORMATION_CLASS>(1), name_buffer.data(), // ObjectNameInformation
                              static_cast<ULONG>(name_buffer.size()), &length);
            }
            if (steps == Steps::Name)
                GetFileInformationByHandleEx(entry, FileNameInfo, name_buffer.data(),
                                             static_cast<DWORD>(name_buffer.size()));
            if (steps != Steps::Open_Close) {
                FILE_DISPOSITION_INFO disposition = {TRUE};
                deleted += SetFileInformationByHandle(entry, FileDispositionInfo, &disposition,
                                                      sizeof(disposition)) != FALSE;
            }
            CloseHandle(entry);
        }
        if (directory != INVALID_HANDLE_VALUE)
            CloseHandle(directory);
    }
    return Seconds_Since(start);
}

}

int main(int argc, char **argv)
{
    // the scanner's progress lines would drown the figures
    std::wcout.rdbuf(nullptr);
    const int Rounds = 3;
    // bench_file_clean [removers...]: only those counts, and no steps
    std::vector<int> Remover_Counts = {1, 4};
    if (argc > 1) {
        Remover_Counts.clear();
        for (int i = 1; i < argc; ++i)
            if (std::atoi(argv[i]) > 0)
                Remover_Counts.push_back(std::atoi(argv[i]));
    }
    bool all_removed = true;
    const long long expected = static_cast<long long>(Folders) * Files_Each;
    std::printf("%lld files in %d folders below C:\\hk-bench-clean, made afresh for every removal "
                "(the program cleans with one remover)\n",
                expected, Folders);
    for (int removers : Remover_Counts) {
        // a removal that left a file counts toward no figure
        Best_Time bare_best("bare DeleteFileW loop"), remover_best("remover");
        for (int round = 0; round < Rounds; ++round) {
            long long deleted = 0;
            if (!Make_Tree()) {
                std::printf("could not make the tree\n");
                Remove_Tree(Root);
                return 1;
            }
            auto shares = Shares(Scan_Tree(), removers);
            const double bare_seconds = Bare_Delete(shares, deleted);
            bare_best.Offer({}, bare_seconds, deleted == expected);
            all_removed = all_removed && deleted == expected;

            if (!Make_Tree()) {
                std::printf("could not make the tree\n");
                Remove_Tree(Root);
                return 1;
            }
            shares = Shares(Scan_Tree(), removers);
            const double remover_seconds = Remover_Delete(shares, deleted);
            remover_best.Offer({}, remover_seconds, deleted == expected);
            all_removed = all_removed && deleted == expected;
        }
        bare_best.Tell_Left_Out();
        remover_best.Tell_Left_Out();
        std::printf("%d remover%s: bare DeleteFileW loop %.3f s, remover %.3f s, ratio remover / bare %.2f\n",
                    removers, removers == 1 ? " " : "s", bare_best.Seconds(), remover_best.Seconds(),
                    bare_best.Known() && remover_best.Known() ? remover_best.Seconds() / bare_best.Seconds() : 0.0);
        std::fflush(stdout);
    }
    if (argc > 1) {
        Remove_Tree(Root);
        std::printf("%s\n", all_removed ? "every file removed in every run" : "NOT every file removed in every run");
        return all_removed ? 0 : 1;
    }
    const int Step_Folders = 20;
    const int Step_Rounds = 5;
    const long long step_files = static_cast<long long>(Step_Folders) * Files_Each;
    std::printf("each step over %lld files in %d folders, per file:\n", step_files, Step_Folders);
    const Steps Sequences[] = {Steps::Bare,  Steps::Open_Close, Steps::Delete, Steps::Facts,
                               Steps::Name,  Steps::Name_Only,  Steps::Remover};
    const std::size_t Sequence_Count = sizeof(Sequences) / sizeof(Sequences[0]);
    // a sequence that deletes, and left a file, counts toward no figure
    std::vector<Best_Time> best;
    for (Steps sequence : Sequences)
        best.emplace_back(Step_Name(sequence));
    // round after round of every sequence, so that a change in the machine's load meets them all
    for (int round = 0; round < Step_Rounds; ++round)
        for (std::size_t i = 0; i < Sequence_Count; ++i) {
            long long deleted = 0;
            if (!Make_Tree(Step_Folders)) {
                std::printf("could not make the tree\n");
                Remove_Tree(Root);
                return 1;
            }
            const double seconds = Time_Steps(Sequences[i], Step_Folders, deleted);
            const bool whole = Sequences[i] == Steps::Open_Close || deleted == step_files;
            best[i].Offer({}, seconds, whole);
            all_removed = all_removed && whole;
        }
    for (const Best_Time &sequence : best)
        sequence.Tell_Left_Out();
    for (std::size_t i = 0; i < Sequence_Count; ++i)
        std::printf("  %-38s %6.1f us, ratio to bare %.2f\n", Step_Name(Sequences[i]),
                    best[i].Seconds() * 1e6 / step_files,
                    best[i].Known() && best[0].Known() ? best[i].Seconds() / best[0].Seconds() : 0.0);
    Remove_Tree(Root);
    std::printf("%s\n", all_removed ? "every file removed in every run" : "NOT every file removed in every run");
    bool every_figure = true;
    for (const Best_Time &sequence : best)
        every_figure = every_figure && sequence.Known();
    if (!all_removed || !every_figure)
        return 1;
    // The remover's road costs what the least removal that checks the name costs: it adds
    // only each folder's own checks and one listing of it, a few requests a hundred files.
    const double Most = 1.05;
    const double floor = best[Sequence_Count - 2].Seconds(), road = best[Sequence_Count - 1].Seconds();
    std::printf("the remover's own road / the least checked removal %.2f (at most %.2f)\n", road / floor, Most);
    return road <= floor * Most ? 0 : 2;
}
