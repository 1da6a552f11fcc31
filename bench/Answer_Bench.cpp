// How soon the main window answers while the program starts and runs its quick scan, over
// the benchmarks' large registry. Starts the program with "-scan", finds its main window
// and sends it WM_NULL every 10 ms with SendMessageTimeout until 2 s after the scan's end
// (its progress bar hides), then prints the time to the window and the median, 99th
// percentile and worst answer. Run it inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_answer.exe
// The generated keys are removed again at the end.

#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "Bench_Registry.h"
#include "ProgramIdentity.h"

namespace {
const UINT Exit_Message = WM_USER + 210;  // the program's own "end now"
const int Progress_Bar_Id = 364;           // on the scan progress page
const DWORD Bound_Ms = 600000;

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

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK Find_Main(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == search->process && wcscmp(name, ProgramIdentity::Main_Window_Class) == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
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

int Measure(PROCESS_INFORMATION &started, double start)
{
    Search search = {started.dwProcessId, nullptr};
    while (!search.found && Now_Ms() - start < Bound_Ms) {
        if (WaitForSingleObject(started.hProcess, 5) == WAIT_OBJECT_0) {
            std::printf("the program ended before its window showed\n");
            return 1;
        }
        EnumWindows(Find_Main, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.found) {
        std::printf("no main window within %lu s\n", Bound_Ms / 1000);
        return 1;
    }
    const double shown = Now_Ms();
    std::printf("time to the window: %.0f ms\n", shown - start);
    std::fflush(stdout);

    std::vector<Sample> samples;
    bool scanning = false;
    double ended = 0;
    while (Now_Ms() - shown < Bound_Ms && WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT) {
        const double before = Now_Ms();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result)) {
            std::printf("no answer within 30 s at %.0f ms\n", before - shown);
            break;
        }
        const double after = Now_Ms();
        samples.push_back({before - shown, after - before});
        HWND bar = Progress_Bar(search.found);
        const bool visible = bar && IsWindowVisible(bar);
        if (visible)
            scanning = true;
        else if (scanning && ended == 0)
            ended = after;
        if (ended != 0 && after - ended >= 2000)
            break;
        const double spent = Now_Ms() - before;
        if (spent < 10)
            Sleep(static_cast<DWORD>(10 - spent));
    }
    if (ended == 0)
        std::printf("the scan's end was not seen\n");
    else
        std::printf("scan ended: %.0f ms after the window\n", ended - shown);

    std::vector<double> answers;
    for (const Sample &sample : samples)
        answers.push_back(sample.answer);
    std::sort(answers.begin(), answers.end());
    std::printf("answers: %zu, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", answers.size(),
                Percentile(answers, 0.5), Percentile(answers, 0.99), answers.empty() ? 0.0 : answers.back());
    // where the slow answers were: the five slowest, by their time after the window
    std::vector<Sample> slowest = samples;
    std::sort(slowest.begin(), slowest.end(), [](const Sample &a, const Sample &b) { return a.answer > b.answer; });
    for (size_t i = 0; i < slowest.size() && i < 5; ++i)
        std::printf("  %.2f ms at %.0f ms\n", slowest[i].answer, slowest[i].at);
    PostMessageW(search.found, Exit_Message, 0, 0);
    return ended == 0 ? 1 : 0;
}
}

int main()
{
    // a run that did not end leaves the keys: they are used as they are
    if (!Bench_Registry::Planted() && !Bench_Registry::Plant_And_Tell())
        return 1;
    std::wstring line = L"\"" + Program_Path() + L"\" -scan";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    const double start = Now_Ms();
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::printf("the program did not start: %lu\n", GetLastError());
        Bench_Registry::Remove();
        return 1;
    }
    int code = Measure(started, start);
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    Bench_Registry::Remove();
    return code;
}
