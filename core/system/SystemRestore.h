#pragma once
// The System Restore points of the computer: lists them, creates one and starts a
// restore to one, through the restore service (WMI's "SystemRestore" in the program).
// Completions and failures are signalled on the thread that made the wrapper.

#include <windows.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/signals2/signal.hpp>
#include "RestoreProvider.h"

namespace Common {
namespace Win {

struct RestorePointRecord {
    std::wstring description;
    int restore_point_type;
    int event_type;
    int sequence_number;
    // local time; not-a-date-time when the service gave none that reads
    boost::posix_time::ptime creation_time;
};

class SystemRestore {
public:
    // the WMI service
    SystemRestore();
    // sleep: waits the given milliseconds after a creation (Sleep when empty)
    explicit SystemRestore(std::unique_ptr<RestoreProvider> provider,
                           std::function<void(DWORD)> sleep = std::function<void(DWORD)>());
    ~SystemRestore();
    SystemRestore(const SystemRestore &) = delete;
    SystemRestore &operator=(const SystemRestore &) = delete;

    void Connect();
    // Throws std::runtime_error "Can't receive Restore Points." when they cannot be listed.
    std::vector<RestorePointRecord> ListPoints();
    // Creates a point, waits for it and then 10 seconds more. False, after CreateFailed,
    // when the point was not made.
    bool CreatePoint(const std::wstring &description);
    // Starts a restore and returns at once: RestoreFinished or RestoreFailed follows,
    // except that a restore that cannot start signals RestoreFailed before it returns
    // false.
    bool RestorePoint(int sequence_number);

    // (error code, the system's text for it)
    boost::signals2::signal<void(HRESULT, const std::wstring &)> CreateFailed;
    boost::signals2::signal<void()> RestoreFinished;
    boost::signals2::signal<void(HRESULT, const std::wstring &)> RestoreFailed;

    // A WMI date-time (yyyymmddHHMMSS.mmmmmm and an offset, taken as UTC) in the local
    // time of zone, its daylight saving time included; not-a-date-time when it does not read.
    static boost::posix_time::ptime Local_Creation_Time(const std::wstring &wmi_time,
                                                        const TIME_ZONE_INFORMATION &zone);
    // The system's message for an error code, and the code.
    static std::wstring Error_Text(HRESULT code);
    // Whether the code says the computer has no System Restore to ask: the service is
    // turned off or missing, or WMI knows no restore class, namespace or method.
    static bool Is_Unavailable(HRESULT code);

    static const DWORD CREATE_WAIT_MS = 10000;
    static const int RESTORE_POINT_TYPE = 10;
    static const int EVENT_TYPE = 100;

private:
    struct Relay;
    static LRESULT CALLBACK Window_Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void Report_Restore(HRESULT result, DWORD return_value);

    std::unique_ptr<RestoreProvider> provider;
    std::function<void(DWORD)> sleep;
    std::unique_ptr<std::remove_pointer<SC_HANDLE>::type, BOOL(WINAPI *)(SC_HANDLE)> service_manager;
    HWND window;
    std::shared_ptr<Relay> relay;
};

}
}
