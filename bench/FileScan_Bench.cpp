// Times the disk scanner with 1, 2, 4 and 8 workers against a bare single-threaded
// FindFirstFileExW walk of the same tree, over 200,000 generated files in 20,200 folders
// below C:\hk-bench-files, a tenth of them matching the masks. Run it inside the sandbox:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_file_scan.exe [--keep]
// The tree is removed at the end unless --keep is given (a kept tree is used again). It ends
// with 1 when a figure is missing or a scan found other files, with 2 when the scanner with
// one worker takes longer than the bare walk.

#include <windows.h>
#include <shlwapi.h>
#include <cstdio>
#include <cwchar>
#include <algorithm>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Bench_Files.h"
#include "Best_Turn.h"
#include "FolderReader.h"
#include "Scanner.h"

namespace {

const wchar_t Root[] = L"C:\\hk-bench-files";
const wchar_t Marker[] = L"C:\\hk-bench-files\\complete.marker";
const int Top_Folders = 200;
const int Sub_Folders = 100;
const int Files_Each = 10;
const wchar_t *const Other_Extensions[] = {L".txt", L".dat", L".cpp", L".h", L".png", L".dll", L".xml", L".ini", L".js"};
// a tenth of the files end in .tmp; the other masks match nothing in the tree
const std::list<std::wstring> Masks = {L"*.tmp", L"*.log", L"*.old", L"*.bak", L"*.chk", L"~*.*", L"*.$$$", L"*._mp"};

std::wstring File_Name(int index)
{
    return L"file" + std::to_wstring(index) + (index % 10 == 0 ? L".tmp" : Other_Extensions[index % 9]);
}

bool Make_Tree()
{
    CreateDirectoryW(Root, nullptr);
    int index = 0;
    for (int top = 0; top < Top_Folders; ++top) {
        std::wstring top_folder = std::wstring(Root) + L"\\dir" + std::to_wstring(top);
        CreateDirectoryW(top_folder.c_str(), nullptr);
        for (int sub = 0; sub < Sub_Folders; ++sub) {
            std::wstring folder = top_folder + L"\\sub" + std::to_wstring(sub);
            CreateDirectoryW(folder.c_str(), nullptr);
            for (int file = 0; file < Files_Each; ++file, ++index) {
                std::wstring path = folder + L"\\" + File_Name(index);
                HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                if (handle == INVALID_HANDLE_VALUE)
                    return false;
                CloseHandle(handle);
            }
        }
    }
    HANDLE marker = CreateFileW(Marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(marker);
    return true;
}

// the same test as the masks above, written out plainly
bool Bare_Match(const wchar_t *name)
{
    if (name[0] == L'~' && wcschr(name, L'.'))
        return true;
    const wchar_t *dot = wcsrchr(name, L'.');
    if (!dot)
        return false;
    for (const wchar_t *extension : {L".tmp", L".log", L".old", L".bak", L".chk", L".$$$", L"._mp"})
        if (!_wcsicmp(dot, extension))
            return true;
    return false;
}

// Single-threaded, depth first, an explicit stack of folders; links are not entered.
long long Bare_Walk(long long &files)
{
    long long matching = 0;
    files = 0;
    std::vector<std::wstring> stack = {Root};
    WIN32_FIND_DATAW data;
    while (!stack.empty()) {
        std::wstring folder = stack.back();
        stack.pop_back();
        HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..") &&
                    !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    stack.push_back(folder + L"\\" + data.cFileName);
            } else {
                ++files;
                if (Bare_Match(data.cFileName))
                    ++matching;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return matching;
}

// The scanner's own way of reading folders, with nothing else: where the walk's time goes.
long long Handle_Walk(std::vector<std::wstring> stack)
{
    long long files = 0;
    FileSystem::FolderReader reader;
    FileSystem::FolderReader::Entry entry;
    while (!stack.empty()) {
        std::wstring folder = stack.back();
        stack.pop_back();
        if (!reader.Open(folder, false))
            continue;
        while (reader.Next(entry)) {
            if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
                stack.push_back(folder + L"/" + std::wstring(entry.name, entry.length));
            else
                ++files;
        }
        reader.Close();
    }
    return files;
}

// The files of one folder alone, its folders not entered.
long long Folder_Files(const std::wstring &folder)
{
    long long files = 0;
    FileSystem::FolderReader reader;
    FileSystem::FolderReader::Entry entry;
    if (!reader.Open(folder, false))
        return 0;
    while (reader.Next(entry))
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
    reader.Close();
    return files;
}

// The same reads on several threads, each over its own share of the top folders, the first
// reading the root's own files as well: what the system gives to more threads at all. The
// files all of them read.
double Parallel_Handle_Walk(int threads, long long &files)
{
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    std::vector<std::thread> walkers;
    std::vector<long long> read(static_cast<std::size_t>(threads), 0);
    for (int t = 0; t < threads; ++t)
        walkers.emplace_back([t, threads, &read] {
            std::vector<std::wstring> share;
            for (int top = t; top < Top_Folders; top += threads)
                share.push_back(L"C:/hk-bench-files/dir" + std::to_wstring(top));
            read[static_cast<std::size_t>(t)] = Handle_Walk(share) + (t == 0 ? Folder_Files(L"C:/hk-bench-files") : 0);
        });
    for (std::thread &walker : walkers)
        walker.join();
    const double seconds = Seconds_Since(start);
    files = 0;
    for (long long count : read)
        files += count;
    return seconds;
}

struct Timed_Scan {
    double seconds;
    std::list<std::wstring> found;
};

Timed_Scan Scan(std::size_t workers)
{
    FileSystem::Scanner scanner;
    scanner.SetThreadCount(workers);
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
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    scanner.Start({Root}, {}, Masks);
    std::unique_lock<std::mutex> guard(lock);
    idle.wait(guard, [&] { return done; });
    Timed_Scan result{Seconds_Since(start), scanner.GetFoundFiles()};
    return result;
}

}

int main(int argc, char **argv)
{
    bool keep = argc > 1 && !strcmp(argv[1], "--keep");
    // the scanner's own progress lines would drown the figures
    std::wcout.rdbuf(nullptr);
    if (GetFileAttributesW(Marker) == INVALID_FILE_ATTRIBUTES) {
        std::printf("generating %d files in %d folders below C:\\hk-bench-files...\n",
                    Top_Folders * Sub_Folders * Files_Each, Top_Folders * (Sub_Folders + 1));
        std::fflush(stdout);
        Remove_Tree(Root);
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        if (!Make_Tree()) {
            std::printf("could not make the tree\n");
            Remove_Tree(Root);
            return 1;
        }
        std::printf("generated in %.1f s\n", Seconds_Since(start));
    }

    // The machine is shared: each figure is the best of three rounds, and every round
    // times the bare walk next to the scanner. A walk or scan that met other files than the
    // first of its kind counts toward no figure.
    const int Rounds = 3;
    const std::size_t Worker_Counts[] = {1, 2, 4, 8};
    const int Read_Threads[] = {2, 4, 8};
    Best_Time bare_best("bare walk"), read_best("folder reads alone");
    std::vector<Best_Time> scan_best, parallel_best;
    for (std::size_t workers : Worker_Counts)
        scan_best.emplace_back("scanner, " + std::to_string(workers) + (workers == 1 ? " worker" : " workers"));
    for (int threads : Read_Threads)
        parallel_best.emplace_back("folder reads on " + std::to_string(threads) + " threads");
    long long files = 0, handle_files = 0, read_files = 0;
    bool all_equal = true;
    std::list<std::wstring> found;
    // warms the caches for every walk that follows; what every later turn must meet
    const long long matching = Bare_Walk(files);
    const long long tree_files = files;
    LARGE_INTEGER start;
    for (int round = 0; round < Rounds; ++round) {
        QueryPerformanceCounter(&start);
        const long long walk_matching = Bare_Walk(files);
        bare_best.Offer({}, Seconds_Since(start), walk_matching == matching && files == tree_files);

        QueryPerformanceCounter(&start);
        handle_files = Handle_Walk({L"C:/hk-bench-files"});
        const double read_seconds = Seconds_Since(start);
        // the reads count files their own way: the first read is theirs to meet
        if (round == 0)
            read_files = handle_files;
        read_best.Offer({}, read_seconds, handle_files == read_files);
        for (int i = 0; i < 3; ++i) {
            long long parallel_files = 0;
            const double seconds = Parallel_Handle_Walk(Read_Threads[i], parallel_files);
            parallel_best[i].Offer({}, seconds, parallel_files == read_files);
        }

        for (int i = 0; i < 4; ++i) {
            Timed_Scan scan = Scan(Worker_Counts[i]);
            const bool whole = static_cast<long long>(scan.found.size()) == matching;
            scan_best[i].Offer({}, scan.seconds, whole);
            all_equal = all_equal && whole;
            found.swap(scan.found);
        }
        std::printf("round %d of %d done\n", round + 1, Rounds);
        std::fflush(stdout);
    }

    bare_best.Tell_Left_Out();
    read_best.Tell_Left_Out();
    for (const Best_Time &best : parallel_best)
        best.Tell_Left_Out();
    for (const Best_Time &best : scan_best)
        best.Tell_Left_Out();
    std::printf("bare walk: %.3f s, %lld files, %lld matching\n", bare_best.Seconds(), tree_files, matching);
    std::printf("folder reads alone (the scanner's way): %.3f s, %lld files\n", read_best.Seconds(), handle_files);
    for (int i = 0; i < 3; ++i)
        std::printf("folder reads alone on %d threads, the tree split between them: %.3f s\n", Read_Threads[i],
                    parallel_best[i].Seconds());
    for (int i = 0; i < 4; ++i)
        std::printf("scanner, %zu worker%s: %.3f s, ratio scanner / bare walk %.2f\n", Worker_Counts[i],
                    Worker_Counts[i] == 1 ? " " : "s", scan_best[i].Seconds(),
                    bare_best.Known() ? scan_best[i].Seconds() / bare_best.Seconds() : 0.0);
    std::printf("found %zu files%s; the bare walk counted %lld\n", found.size(),
                all_equal ? " in every run" : " (NOT in every run)", matching);
    bool every_figure = bare_best.Known() && read_best.Known();
    for (const Best_Time &best : parallel_best)
        every_figure = every_figure && best.Known();
    for (const Best_Time &best : scan_best)
        every_figure = every_figure && best.Known();

    // the one check on each match that the walk does not make
    QueryPerformanceCounter(&start);
    for (const std::wstring &path : found)
        PathFileExistsW(path.c_str());
    std::printf("existence checks of the %zu matches alone: %.3f s\n", found.size(), Seconds_Since(start));

    if (!keep)
        Remove_Tree(Root);
    if (!all_equal || !every_figure)
        return 1;
    // one worker, as the program mostly scans, walks no slower than the bare walk
    const bool met = scan_best[0].Seconds() <= bare_best.Seconds();
    std::printf("scanner, 1 worker, within the bare walk: %s\n", met ? "yes" : "NO");
    return met ? 0 : 2;
}
