// How soon the main window shows and how well it answers while the program starts and runs
// its quick scan over a registry the size of a well-used machine (Bench_Machine_Registry).
// Starts the program with "-scan", watches for its main window (created, then visible),
// then sends it WM_NULL every 10 ms with SendMessageTimeout from the moment it is visible
// until 5 s after the scan's end (its progress bar hides), and prints the start-up's steps,
// the median, 99th percentile and worst answer and every answer slower than 50 ms with its
// time. A window of the bench's own, on a thread of its own, is asked the same way all the
// while: a stall it shares is the system's (under Wine, the wineserver that writes the
// registry to disk stops every process), and is told apart from the program's own.
// Run it inside a sandbox prefix of its own, so the tests' prefix stays small:
//   WINE_SANDBOX_STATE=<build>/wine-bench scripts/wine-sandbox exec <build> <build>/bench/bench_answer.exe [--keep]
// The generated keys take minutes to plant; --keep leaves them for the next run (which uses
// them as they are), else they are removed at the end. "--start [runs]" measures the
// start-up alone over the registry as it is, five runs unless told, and plants nothing; each
// run also times the floor program (bench_start_floor: one window, the program's imports and
// manifest) and prints the ratio of the two times to the screen.
// "--cleaner [runs]" starts the program that many times (three unless told), runs the file
// cleaner's first scan of each run over a few planted temporary files and prints the answers
// of the main window during it, from the click to 2 s after the scan's end; "--cleaner runs
// LANGUAGE" first chooses that language (as the settings' list names it, "Deutsch").
// "--restore [runs] [keys]" plants that many keys below the user's hive (40,000 unless told),
// and in each run (three unless told) backs every hive up through the backup page, restores
// that backup through the page and prints the answers from the restore's Start to 2 s after
// its end. "--repair [runs] [entries]" plants that many values naming missing libraries
// (6,000 unless told) before each run, starts the program with "-scan" and clicks Fix on its
// results, and prints the answers during the repair.

#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include "Bench_Machine_Registry.h"
#include "Main_Window_Messages.h"
#include "ProgramIdentity.h"
#include "Start_Floor.h"

namespace {
const UINT Exit_Message = WM_USER + 210;  // the program's own "end now"
const int Progress_Bar_Id = 364;           // on the scan progress page
const int Cleaner_Scan_Now_Id = 421;       // on the file cleaner page
const int Cleaner_Stop_Scan_Id = 352;
const int Settings_Language_Id = 761;      // the settings page's list of languages
const DWORD Bound_Ms = 600000;
const DWORD Registry_Write_Wait_Ms = 35000;

double Now_Ms()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring Program_Path()
{
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    path.erase(path.rfind(L'\\') + 1);
    return path + L"..\\app\\program\\" + ProgramIdentity::Image_Name;
}

double Cpu_Ms(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME &time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// the process's main window, or null; visible says whether it shows
HWND Main_Window(DWORD process, bool &visible, const wchar_t *window_class = ProgramIdentity::Main_Window_Class)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, window_class, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process) {
            visible = IsWindowVisible(window) != FALSE;
            return window;
        }
    }
    visible = false;
    return nullptr;
}

// true when the process has a top-level window of any class: its code runs
bool Has_Any_Window(DWORD process)
{
    struct Search {
        DWORD process;
        bool found;
    } search = {process, false};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            search->found = owner == search->process;
            return !search->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// the scan progress page's bar, a grandchild of the main window
HWND Progress_Bar(HWND main)
{
    for (HWND page = GetWindow(main, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (HWND bar = GetDlgItem(page, Progress_Bar_Id))
            return bar;
    return nullptr;
}

double Percentile(const std::vector<double> &sorted, double share)
{
    if (sorted.empty())
        return 0;
    size_t index = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

struct Sample {
    double at, answer;
};

const double Stall_Ms = 50;
const double After_End_Ms = 5000;
// a slow answer of the bench's own window this close to a stall of the program's means both
// waited for the same thing
const double Shared_Slack_Ms = 20;

// A window on a thread of its own that answers at once, asked every 10 ms from another thread:
// its slow answers are the stalls of the system, not of the program.
class Control_Window {
public:
    Control_Window()
    {
        owner = std::thread([this] { Own(); });
        while (!window.load() && !failed.load())
            Sleep(1);
        if (window.load())
            asker = std::thread([this] { Ask(); });
    }
    ~Control_Window()
    {
        asking = false;
        if (asker.joinable())
            asker.join();
        if (HWND made = window.load())
            PostMessageW(made, WM_CLOSE, 0, 0);
        if (owner.joinable())
            owner.join();
    }
    Control_Window(const Control_Window &) = delete;
    Control_Window &operator=(const Control_Window &) = delete;

    // whether the bench's own window was slow to answer during [from, to]
    bool Slow_During(double from, double to)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const Sample &slow : slow_answers)
            if (slow.at <= to + Shared_Slack_Ms && slow.at + slow.answer >= from - Shared_Slack_Ms)
                return true;
        return false;
    }

private:
    void Own()
    {
        HWND made = CreateWindowExW(0, L"STATIC", L"bench control", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                    nullptr);
        if (!made) {
            failed = true;
            return;
        }
        window = made;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_CLOSE && message.hwnd == made) {
                DestroyWindow(made);
                break;
            }
            DispatchMessageW(&message);
        }
    }
    void Ask()
    {
        DWORD_PTR result = 0;
        while (asking) {
            const double before = Now_Ms();
            SendMessageTimeoutW(window.load(), WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
            const double answer = Now_Ms() - before;
            if (answer > Stall_Ms / 2) {
                std::lock_guard<std::mutex> hold(lock);
                slow_answers.push_back({before, answer});
            }
            Sleep(10);
        }
    }

    std::thread owner, asker;
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> failed{false}, asking{true};
    std::mutex lock;
    std::vector<Sample> slow_answers;
};

// the start-up's steps, seen from outside, in ms after the start; on_screen is 0 when the
// window never showed
struct Start_Steps {
    double first_window = 0, created = 0, on_screen = 0, first_answer = 0, processor = 0;
};

// Watches the program until its main window shows and has answered once: the first window of
// the process (its code runs), the main window made, the main window on screen.
Start_Steps Watch_Start(PROCESS_INFORMATION &started, double start, HWND &main,
                        const wchar_t *window_class = ProgramIdentity::Main_Window_Class)
{
    Start_Steps steps;
    double first_window = 0, created = 0;
    bool visible = false;
    main = nullptr;
    while (!visible && Now_Ms() - start < Bound_Ms) {
        if (WaitForSingleObject(started.hProcess, 1) == WAIT_OBJECT_0) {
            std::printf("the program ended before its window showed\n");
            return steps;
        }
        if (first_window == 0 && Has_Any_Window(started.dwProcessId))
            first_window = Now_Ms();
        main = Main_Window(started.dwProcessId, visible, window_class);
        if (main && created == 0)
            created = Now_Ms();
    }
    if (!visible) {
        std::printf("no main window within %lu s\n", Bound_Ms / 1000);
        return steps;
    }
    const double shown = Now_Ms();
    // the program's own processor time until then: what a busy machine does not change
    steps.processor = Cpu_Ms(started.hProcess);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
    steps.first_answer = Now_Ms() - start;
    steps.first_window = first_window - start;
    steps.created = created - start;
    steps.on_screen = shown - start;
    return steps;
}

void Print_Start(const char *label, const Start_Steps &steps)
{
    std::printf("%sfirst window of the process %.0f ms, main window made %.0f ms, on screen %.0f ms, "
                "first answer %.0f ms; processor time of the program until on screen: %.0f ms\n",
                label, steps.first_window, steps.created, steps.on_screen, steps.first_answer, steps.processor);
}

int Measure(PROCESS_INFORMATION &started, double start, Control_Window &control)
{
    HWND main = nullptr;
    const Start_Steps steps = Watch_Start(started, start, main);
    if (steps.on_screen == 0)
        return 1;
    const double shown = start + steps.on_screen;
    DWORD_PTR result = 0;
    Print_Start("start-up: ", steps);
    std::printf("time to the window: %.0f ms\n", steps.on_screen);
    std::fflush(stdout);

    std::vector<Sample> samples, stalls;
    bool scanning = false;
    double ended = 0;
    while (Now_Ms() - shown < Bound_Ms && WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT) {
        const double before = Now_Ms();
        if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result)) {
            std::printf("no answer within 30 s at %.0f ms\n", before - shown);
            break;
        }
        const double after = Now_Ms();
        samples.push_back({before - shown, after - before});
        if (after - before > Stall_Ms)
            stalls.push_back({before, after - before});
        HWND bar = Progress_Bar(main);
        const bool bar_shows = bar && IsWindowVisible(bar);
        if (bar_shows)
            scanning = true;
        else if (scanning && ended == 0)
            ended = after;
        if (ended != 0 && after - ended >= After_End_Ms)
            break;
        const double spent = Now_Ms() - before;
        if (spent < 10)
            Sleep(static_cast<DWORD>(10 - spent));
    }
    if (ended == 0)
        std::printf("the scan's end was not seen\n");
    else
        std::printf("scan ended: %.0f ms after the window\n", ended - shown);

    // told after the run, so that printing costs the answers nothing
    int shared = 0;
    for (const Sample &stall : stalls) {
        const bool system = control.Slow_During(stall.at, stall.at + stall.answer);
        if (system)
            ++shared;
        std::printf("  stall: %.1f ms at %.0f ms after the window%s\n", stall.answer, stall.at - shown,
                    system ? " (the bench's own window waited too: the system's)" : "");
    }
    std::vector<double> answers;
    double worst_own = 0;
    for (const Sample &sample : samples) {
        answers.push_back(sample.answer);
        if (sample.answer <= Stall_Ms || !control.Slow_During(shown + sample.at, shown + sample.at + sample.answer))
            worst_own = std::max(worst_own, sample.answer);
    }
    std::sort(answers.begin(), answers.end());
    std::printf("answers: %zu, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, %zu over %.0f ms "
                "(%d of them shared with the bench's own window)\n",
                answers.size(), Percentile(answers, 0.5), Percentile(answers, 0.99),
                answers.empty() ? 0.0 : answers.back(), stalls.size(), Stall_Ms, shared);
    std::printf("worst answer of the program's own (no stall of the bench's window at the same time): %.2f ms\n",
                worst_own);
    PostMessageW(main, Exit_Message, 0, 0);
    return ended == 0 ? 1 : 0;
}

bool Start_Program(PROCESS_INFORMATION &started, const wchar_t *arguments = L" -scan")
{
    std::wstring line = L"\"" + Program_Path() + L"\"" + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return true;
    std::printf("the program did not start: %lu\n", GetLastError());
    return false;
}

void End_Program(PROCESS_INFORMATION &started)
{
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

std::wstring Floor_Path()
{
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    path.erase(path.rfind(L'\\') + 1);
    return path + Start_Floor::Image_Name;
}

// One start of the program or of the floor program, timed to its first answer and ended;
// false when it did not start or its window never showed.
bool Time_One_Start(bool floor, Start_Steps &steps)
{
    PROCESS_INFORMATION started = {};
    const double start = Now_Ms();
    if (floor) {
        std::wstring line = L"\"" + Floor_Path() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
            std::printf("the floor program did not start: %lu\n", GetLastError());
            return false;
        }
    } else if (!Start_Program(started)) {
        return false;
    }
    HWND main = nullptr;
    steps = Watch_Start(started, start, main, floor ? Start_Floor::Window_Class : ProgramIdentity::Main_Window_Class);
    if (steps.on_screen != 0)
        PostMessageW(main, Exit_Message, 0, 0);
    End_Program(started);
    return steps.on_screen != 0;
}

void Keep_Least(Start_Steps &best, const Start_Steps &steps, bool first)
{
    auto least = [first](double &kept, double seen) { kept = first ? seen : std::min(kept, seen); };
    least(best.first_window, steps.first_window);
    least(best.created, steps.created);
    least(best.on_screen, steps.on_screen);
    least(best.first_answer, steps.first_answer);
    least(best.processor, steps.processor);
}

// The start-up alone, runs times over the registry as it is: in each run the program, then
// the floor program (one window, the program's imports and manifest) under the same load,
// each one's steps and the ratio of their times to the screen; then the best of each step
// (a shared machine slows some runs, never speeds one up) and the ratios' best and median.
int Measure_Start_Only(int runs)
{
    Start_Steps best, best_floor;
    std::vector<double> ratios, program_times, floor_times;
    for (int run = 0; run < runs; ++run) {
        Start_Steps steps, floor;
        if (!Time_One_Start(false, steps) || !Time_One_Start(true, floor))
            return 1;
        Print_Start("run: ", steps);
        Print_Start("  floor: ", floor);
        const double ratio = steps.on_screen / floor.on_screen;
        std::printf("  on screen, the program to the floor: %.2f\n", ratio);
        std::fflush(stdout);
        Keep_Least(best, steps, run == 0);
        Keep_Least(best_floor, floor, run == 0);
        ratios.push_back(ratio);
        program_times.push_back(steps.on_screen);
        floor_times.push_back(floor.on_screen);
    }
    Print_Start("best of each: ", best);
    Print_Start("the floor's best of each: ", best_floor);
    std::sort(ratios.begin(), ratios.end());
    std::sort(program_times.begin(), program_times.end());
    std::sort(floor_times.begin(), floor_times.end());
    std::printf("on screen: the program's median %.0f ms, the floor's median %.0f ms; the program to the floor: "
                "best %.2f, median %.2f, best to best %.2f\n",
                Percentile(program_times, 0.5), Percentile(floor_times, 0.5), ratios.front(), Percentile(ratios, 0.5),
                best.on_screen / best_floor.on_screen);
    return 0;
}

// the page of the main window that holds the control, and the control
HWND Page_Control(HWND main, int id)
{
    for (HWND page = GetWindow(main, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (HWND control = GetDlgItem(page, id))
            return control;
    return nullptr;
}

// a few files of the kinds the cleaner finds by default, in the user's temporary folder
struct Planted_Temp_Files {
    std::vector<std::wstring> paths;
    Planted_Temp_Files()
    {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        for (int i = 0; i < 20; ++i) {
            std::wstring path = std::wstring(folder) + L"hk-bench-junk" + std::to_wstring(i) + L".tmp";
            HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                continue;
            const char bytes[2000] = {};
            DWORD written = 0;
            WriteFile(file, bytes, sizeof bytes, &written, nullptr);
            CloseHandle(file);
            paths.push_back(path);
        }
    }
    ~Planted_Temp_Files()
    {
        for (const std::wstring &path : paths)
            DeleteFileW(path.c_str());
    }
};

// One run: the window shown and idle, the cleaner's page, its Scan Now clicked, then the
// main window asked every 10 ms until 2 s after the scan's end. Returns the worst answer,
// or a negative number when the run could not be made.
// The language chosen in the settings' list, as a user chooses it; false when the list
// does not offer it.
bool Choose_Language(HWND main, const std::wstring &name)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(main, WM_GO_TO_PAGE, ID_PAGE_SETTINGS, 0, SMTO_NORMAL, 30000, &result);
    HWND list = Page_Control(main, Settings_Language_Id);
    if (!list || SendMessageTimeoutW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(name.c_str()), SMTO_NORMAL, 30000, &result) == 0 ||
        static_cast<LRESULT>(result) == CB_ERR)
        return false;
    SendMessageTimeoutW(GetParent(list), WM_COMMAND, MAKEWPARAM(Settings_Language_Id, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list), SMTO_NORMAL, 30000, &result);
    Sleep(1000);
    return true;
}

// The program started and watched until its main window is on screen: main is that window, or
// nullptr when it never showed; false when the program did not start.
bool Start_Shown(PROCESS_INFORMATION &started, const wchar_t *arguments, HWND &main)
{
    const double start = Now_Ms();
    if (!Start_Program(started, arguments))
        return false;
    main = nullptr;
    if (Watch_Start(started, start, main).on_screen == 0)
        main = nullptr;
    return true;
}

double Measure_Cleaner_Scan(Control_Window &control, const std::wstring &language)
{
    Planted_Temp_Files junk;
    PROCESS_INFORMATION started = {};
    HWND main = nullptr;
    if (!Start_Shown(started, L"", main))
        return -1;
    double worst = -1;
    if (main) {
        Sleep(1500);
        DWORD_PTR result = 0;
        if (!language.empty() && !Choose_Language(main, language))
            std::printf("the settings offer no language of that name\n");
        SendMessageTimeoutW(main, WM_GO_TO_PAGE, ID_PAGE_FILE_SCANNER, 0, SMTO_NORMAL, 30000, &result);
        HWND scan_now = Page_Control(main, Cleaner_Scan_Now_Id);
        HWND stop = Page_Control(main, Cleaner_Stop_Scan_Id);
        if (scan_now && stop) {
            Sleep(500);
            PostMessageW(GetParent(scan_now), WM_COMMAND, MAKEWPARAM(Cleaner_Scan_Now_Id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(scan_now));
            const double clicked = Now_Ms();
            std::vector<Sample> stalls;
            bool scanning = false;
            double ended = 0;
            worst = 0;
            while (Now_Ms() - clicked < Bound_Ms) {
                const double before = Now_Ms();
                if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result))
                    break;
                const double after = Now_Ms();
                const bool own = after - before <= Stall_Ms || !control.Slow_During(before, after);
                if (own)
                    worst = std::max(worst, after - before);
                if (after - before > Stall_Ms)
                    stalls.push_back({before, after - before});
                if (IsWindowVisible(stop))
                    scanning = true;
                else if (scanning && ended == 0)
                    ended = after;
                if (ended != 0 && after - ended >= 2000)
                    break;
                const double spent = Now_Ms() - before;
                if (spent < 10)
                    Sleep(static_cast<DWORD>(10 - spent));
            }
            if (ended == 0) {
                std::printf("the cleaner's scan end was not seen\n");
                worst = -1;
            } else {
                std::printf("run: scan of %.0f ms; worst answer of the program's own %.1f ms\n", ended - clicked,
                            worst);
            }
            for (const Sample &stall : stalls)
                std::printf("  stall: %.1f ms at %.0f ms after the click%s\n", stall.answer, stall.at - clicked,
                            control.Slow_During(stall.at, stall.at + stall.answer)
                                ? " (the bench's own window waited too: the system's)"
                                : "");
        } else {
            std::printf("the file cleaner's page was not found\n");
        }
        PostMessageW(main, Exit_Message, 0, 0);
    }
    End_Program(started);
    std::fflush(stdout);
    return worst;
}

int Measure_Cleaner(int runs, const std::wstring &language)
{
    Control_Window control;
    double best = 0, worst = 0;
    for (int run = 0; run < runs; ++run) {
        const double seen = Measure_Cleaner_Scan(control, language);
        if (seen < 0)
            return 1;
        best = run == 0 ? seen : std::min(best, seen);
        worst = std::max(worst, seen);
    }
    std::printf("first cleaner scans: worst answer %.1f ms at best, %.1f ms at worst\n", best, worst);
    return 0;
}

// ---- a full restore and a repair, started through the program's own pages ----

const int Br_Start_Id = 337, Br_List_Id = 347, Br_Tab_Restore_Id = 350, Br_Cancel_Id = 380, Br_First_Box_Id = 395;
const int Fix_Id = 363;
const wchar_t *const Restore_Tree = L"Software\\HkBenchAnswerRestore";
const wchar_t *const Shared_Dlls = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const wchar_t *const Missing_Folder = L"C:\\hk-bench-missing\\";

// the page of the main window that holds every one of the ids
HWND Page_With(HWND main, std::initializer_list<int> ids)
{
    for (HWND page = GetWindow(main, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
        bool all = true;
        for (int id : ids)
            all = all && GetDlgItem(page, id);
        if (all)
            return page;
    }
    return nullptr;
}

void Click_In(HWND page, int id)
{
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

bool Shows(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control && IsWindowVisible(control);
}

// waits until done() holds, asking the window nothing meanwhile; false after bound_ms
bool Wait_Until(const std::function<bool()> &done, DWORD bound_ms)
{
    const double start = Now_Ms();
    while (!done()) {
        if (Now_Ms() - start > bound_ms)
            return false;
        Sleep(20);
    }
    return true;
}

// Asks the main window every 10 ms from the click while running() holds, and until 2 s after
// it stopped holding; prints the stalls and returns the worst answer of the program's own,
// negative when the job's end was not seen.
double Answers_During(HWND main, Control_Window &control, const std::function<bool()> &running, const char *job)
{
    const double clicked = Now_Ms();
    std::vector<Sample> samples, stalls;
    bool begun = false;
    double ended = 0, worst = 0;
    DWORD_PTR result = 0;
    while (Now_Ms() - clicked < Bound_Ms) {
        const double before = Now_Ms();
        if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result))
            break;
        const double after = Now_Ms();
        samples.push_back({before, after - before});
        if (after - before > Stall_Ms)
            stalls.push_back({before, after - before});
        if (running())
            begun = true;
        else if (begun && ended == 0)
            ended = after;
        // a job that never began (a box waits for an answer) is not waited for
        if ((ended != 0 && after - ended >= 2000) || (!begun && after - clicked > 30000))
            break;
        const double spent = Now_Ms() - before;
        if (spent < 10)
            Sleep(static_cast<DWORD>(10 - spent));
    }
    // judged once the bench's own window has told every slow answer of the run
    for (const Sample &sample : samples)
        if (sample.answer <= Stall_Ms || !control.Slow_During(sample.at, sample.at + sample.answer))
            worst = std::max(worst, sample.answer);
    if (ended == 0) {
        std::printf("the %s's end was not seen\n", job);
        worst = -1;
    } else {
        std::printf("run: %s of %.0f ms; worst answer of the program's own %.1f ms\n", job, ended - clicked, worst);
    }
    for (const Sample &stall : stalls)
        std::printf("  stall: %.1f ms at %.0f ms after the click%s\n", stall.answer, stall.at - clicked,
                    control.Slow_During(stall.at, stall.at + stall.answer)
                        ? " (the bench's own window waited too: the system's)"
                        : "");
    std::fflush(stdout);
    return worst;
}

// selects the last row of another process's list view (the newest backup), through a copy
// of the item in that process
bool Select_Last_Row(HWND list, HANDLE process)
{
    const LRESULT count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    if (count <= 0)
        return false;
    void *remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMW), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote)
        return false;
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SIZE_T written = 0;
    const bool copied = WriteProcessMemory(process, remote, &item, sizeof item, &written) && written == sizeof item;
    if (copied)
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(remote));
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return copied;
}

// keys of one value each below the user's key, in groups of 200, as a big user hive has them
bool Plant_Restore_Tree(int keys)
{
    HKEY existing = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Restore_Tree, 0, KEY_READ, &existing) == ERROR_SUCCESS) {
        RegCloseKey(existing);
        return true;
    }
    for (int i = 0; i < keys; ++i) {
        const std::wstring path = std::wstring(Restore_Tree) + L"\\g" + std::to_wstring(i / 200) + L"\\k" +
                                  std::to_wstring(i % 200);
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        const DWORD value = static_cast<DWORD>(i);
        RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
        RegCloseKey(key);
    }
    return true;
}

// One run: the window shown and idle, a backup of every hive through the backup page, then
// its restore, every hive, asked every 10 ms from the restore's Start.
double Measure_Restore_Run(Control_Window &control)
{
    PROCESS_INFORMATION started = {};
    HWND main = nullptr;
    if (!Start_Shown(started, L"", main))
        return -1;
    double worst = -1;
    if (main) {
        Sleep(1500);
        DWORD_PTR result = 0;
        SendMessageTimeoutW(main, WM_GO_TO_PAGE, ID_PAGE_BACKUP_RESTORE, 0, SMTO_NORMAL, 30000, &result);
        HWND page = Page_With(main, {Br_Start_Id, Br_List_Id, Br_Tab_Restore_Id, Br_Cancel_Id});
        auto running = [page] { return Shows(page, Br_Cancel_Id); };
        if (!page) {
            std::printf("the backup page was not found\n");
        } else {
            Sleep(500);
            for (int box = Br_First_Box_Id; box < Br_First_Box_Id + 5; ++box)
                SendMessageW(GetDlgItem(page, box), BM_SETCHECK, BST_CHECKED, 0);
            Click_In(page, Br_Start_Id);
            const double backup_start = Now_Ms();
            if (!Wait_Until(running, 10000) || !Wait_Until([&] { return !running(); }, Bound_Ms)) {
                std::printf("the backup did not run\n");
            } else {
                std::printf("backup of every hive: %.0f ms\n", Now_Ms() - backup_start);
                Click_In(page, Br_Tab_Restore_Id);
                Sleep(500);
                if (!Select_Last_Row(GetDlgItem(page, Br_List_Id), started.hProcess)) {
                    std::printf("no backup to choose\n");
                } else {
                    Click_In(page, Br_Start_Id);
                    Sleep(500);
                    Click_In(page, Br_Start_Id);
                    worst = Answers_During(main, control, running, "restore");
                }
            }
        }
        PostMessageW(main, Exit_Message, 0, 0);
    }
    End_Program(started);
    return worst;
}

// values naming a missing library, which the quick scan finds and a repair removes
bool Plant_Missing_Libraries(int entries)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Shared_Dlls, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool planted = true;
    for (int i = 0; i < entries && planted; ++i) {
        const std::wstring name = std::wstring(Missing_Folder) + L"lib" + std::to_wstring(i) + L".dll";
        const DWORD count = 1;
        planted = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count),
                                 sizeof count) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return planted;
}

void Remove_Missing_Libraries(int entries)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Shared_Dlls, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (int i = 0; i < entries; ++i)
        RegDeleteValueW(key, (std::wstring(Missing_Folder) + L"lib" + std::to_wstring(i) + L".dll").c_str());
    RegCloseKey(key);
}

// One run: the entries planted, the program's quick scan of a "-scan" start, then Fix,
// asked every 10 ms from the click to 2 s after the repair's end.
double Measure_Repair_Run(Control_Window &control, int entries)
{
    if (!Plant_Missing_Libraries(entries)) {
        std::printf("could not plant the missing libraries\n");
        return -1;
    }
    PROCESS_INFORMATION started = {};
    HWND main = nullptr;
    if (!Start_Shown(started, L" -scan", main))
        return -1;
    double worst = -1;
    if (main) {
        HWND page = nullptr;
        Wait_Until([&] { return (page = Page_With(main, {Fix_Id, Progress_Bar_Id})) != nullptr; }, 30000);
        auto bar_shows = [page] { return Shows(page, Progress_Bar_Id); };
        if (!page || !Wait_Until([&] { return Shows(page, Fix_Id) && !bar_shows(); }, Bound_Ms)) {
            std::printf("the scan's results were not seen\n");
        } else {
            Sleep(1000);
            Click_In(page, Fix_Id);
            worst = Answers_During(main, control, bar_shows, "repair");
        }
        PostMessageW(main, Exit_Message, 0, 0);
    }
    End_Program(started);
    Remove_Missing_Libraries(entries);
    return worst;
}

int Tell_Worst(const char *job, const std::vector<double> &worst)
{
    if (worst.empty())
        return 1;
    std::printf("%s: worst answer of the program's own %.1f ms at best, %.1f ms at worst\n", job,
                *std::min_element(worst.begin(), worst.end()), *std::max_element(worst.begin(), worst.end()));
    return 0;
}

int Measure_Restore(int runs, int keys)
{
    const double before = Now_Ms();
    if (!Plant_Restore_Tree(keys)) {
        std::printf("could not plant the keys\n");
        return 1;
    }
    std::printf("%d keys below HKCU\\%ls, planted in %.0f s\n", keys, Restore_Tree, (Now_Ms() - before) / 1000);
    Control_Window control;
    std::vector<double> worst;
    int code = 0;
    for (int run = 0; run < runs && code == 0; ++run) {
        const double seen = Measure_Restore_Run(control);
        if (seen < 0)
            code = 1;
        else
            worst.push_back(seen);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, Restore_Tree);
    RegDeleteKeyW(HKEY_CURRENT_USER, Restore_Tree);
    return Tell_Worst("full restores", worst) | code;
}

int Measure_Repair(int runs, int entries)
{
    Control_Window control;
    std::vector<double> worst;
    for (int run = 0; run < runs; ++run) {
        const double seen = Measure_Repair_Run(control, entries);
        if (seen < 0)
            return 1;
        worst.push_back(seen);
    }
    return Tell_Worst("repairs", worst);
}
}

int main(int argc, char **argv)
{
    if (argc > 1 && !strcmp(argv[1], "--start"))
        return Measure_Start_Only(argc > 2 ? std::max(1, atoi(argv[2])) : 5);
    if (argc > 1 && !strcmp(argv[1], "--cleaner"))
        return Measure_Cleaner(argc > 2 ? std::max(1, atoi(argv[2])) : 3,
                               argc > 3 ? std::wstring(argv[3], argv[3] + strlen(argv[3])) : std::wstring());
    if (argc > 1 && !strcmp(argv[1], "--restore"))
        return Measure_Restore(argc > 2 ? std::max(1, atoi(argv[2])) : 3, argc > 3 ? std::max(1, atoi(argv[3])) : 40000);
    if (argc > 1 && !strcmp(argv[1], "--repair"))
        return Measure_Repair(argc > 2 ? std::max(1, atoi(argv[2])) : 3, argc > 3 ? std::max(1, atoi(argv[3])) : 6000);
    const bool keep = argc > 1 && !strcmp(argv[1], "--keep");
    if (!Bench_Machine_Registry::Planted()) {
        const double before = Now_Ms();
        if (!Bench_Machine_Registry::Plant()) {
            std::printf("could not plant the registry\n");
            Bench_Machine_Registry::Remove();
            return 1;
        }
        std::printf("planted in %.0f s\n", (Now_Ms() - before) / 1000);
        // Wine writes a changed registry to disk every 30 s and stops every process meanwhile:
        // the write of what was just planted is not the program's
        std::printf("waiting %lu s for the planted keys to be written to disk\n", Registry_Write_Wait_Ms / 1000);
        std::fflush(stdout);
        Sleep(Registry_Write_Wait_Ms);
    } else {
        std::printf("using the %d keys planted before\n", Bench_Machine_Registry::Key_Count());
    }
    std::fflush(stdout);
    PROCESS_INFORMATION started = {};
    Control_Window control;
    const double start = Now_Ms();
    int code = 1;
    if (Start_Program(started)) {
        code = Measure(started, start, control);
        End_Program(started);
    }
    if (!keep)
        Bench_Machine_Registry::Remove();
    return code;
}
