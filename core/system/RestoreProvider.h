#pragma once
// What the System Restore wrapper asks of the system's restore service: the WMI class
// in the program, a stand-in in the tests. Every value the service returns may be missing.

#include <windows.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Common {
namespace Win {

// One instance of the class "SystemRestore" as the service gives it.
struct RestorePointRow {
    std::optional<std::wstring> description;
    std::optional<int> restore_point_type;
    std::optional<int> event_type;
    std::optional<int> sequence_number;
    std::optional<std::wstring> creation_time; // yyyymmddHHMMSS.mmmmmm and a UTC offset
};

class RestoreProvider {
public:
    struct Call_Result {
        // false: the method could not be set up, so nothing was asked of the service
        bool executed;
        HRESULT result;
        // the method's "ReturnValue", a system error code; 0 when it gave none
        DWORD return_value;
    };
    // done: the call's final result and the method's "ReturnValue"
    using Restore_Done = std::function<void(HRESULT, DWORD)>;

    virtual ~RestoreProvider() {}
    // Drops an earlier connection and makes a new one; a failure leaves it unconnected.
    virtual void Connect() = 0;
    // The instances in the service's order; a failed result when they cannot be listed.
    virtual HRESULT List(std::vector<RestorePointRow> &rows) = 0;
    // "CreateRestorePoint"; returns when the service is done with it.
    virtual Call_Result Create(const std::wstring &description, int restore_point_type, int event_type) = 0;
    // Starts "Restore". Only when it returns a success code is done called, once, later
    // and from any thread.
    virtual HRESULT Start_Restore(int sequence_number, Restore_Done done) = 0;
};

}
}
