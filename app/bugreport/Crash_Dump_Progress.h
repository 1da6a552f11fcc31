#pragma once
// How far a crash's memory dump has come. The crash path writes the dump while the bug report
// already shows; the report says how far the dump is and sends only once it has ended.

#include <atomic>
#include <cstdint>
#include <string>

class Crash_Dump_Progress {
public:
    Crash_Dump_Progress() = default;
    explicit Crash_Dump_Progress(std::wstring path) : path(std::move(path)) {}
    // once, before anyone reads the progress
    void Set_Path(std::wstring dump_path) { path = std::move(dump_path); }

    const std::wstring &Path() const { return path; }
    // the bytes of the dump file so far
    std::uint64_t Bytes() const;
    bool Finished() const { return finished.load(); }
    // whether the dump was written whole; false until it has finished
    bool Written() const { return written.load(); }
    void Finish(bool whole)
    {
        written = whole;
        finished = true;
    }

    // the report's window is up: from now on the crash path waits for the user
    void Report_Shown() { shown = true; }
    bool Shown() const { return shown.load(); }

    // "812 KB", "3.2 MB": the size as the report shows it
    static std::wstring Size_Text(std::uint64_t bytes);

private:
    std::wstring path;
    std::atomic<bool> finished{false}, written{false}, shown{false};
};
