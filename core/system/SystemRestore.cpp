/*
 * Lists System Restore points, creates them and starts restores by asking a RestoreProvider, and
 * turns its raw answers into records, return values and signals. Creation is synchronous and
 * followed by a wait. A restore ends later on any thread: its completion goes through the shared
 * Relay, is posted to a message-only window and comes out in Report_Restore on the thread that
 * made the wrapper. That thread has to pump messages for the restore signals to arrive. With the
 * default provider, Connect must come first, since its constructor makes no connection.
 */
#include "SystemRestore.h"
#include "WmiRestoreProvider.h"
#include "Error_Text.h"

#include <wbemidl.h>
#include <cstdio>
#include <stdexcept>
#include <boost/date_time/posix_time/time_parsers.hpp>

namespace Common {
namespace Win {

namespace {
const wchar_t Window_Class[] = L"Quillmark Hivekeeper System Restore";
const UINT WM_RESTORE_DONE = WM_APP + 1;

// the code that says why a call that ran did not do its work
HRESULT Failure_Code(HRESULT result, DWORD return_value)
{
    // A failed call outranks the method's own code. A call that went through but returned 1058
    // becomes 0x80070422, the form that Is_Unavailable compares with.
    if (FAILED(result))
        return result;
    return return_value != 0 ? HRESULT_FROM_WIN32(return_value) : S_OK;
}
}

// Where a completion from any thread goes: the wrapper's window, or the wrapper itself
// when it has none; nowhere once the wrapper is gone.
struct SystemRestore::Relay {
    // Guards both pointers. A completion holds it for as long as it uses them, so the destructor
    // cannot clear them halfway through a delivery.
    std::mutex lock;
    SystemRestore *owner;
    HWND window;
};

SystemRestore::SystemRestore() : SystemRestore(std::unique_ptr<RestoreProvider>(new WmiRestoreProvider()))
{
}

SystemRestore::SystemRestore(std::unique_ptr<RestoreProvider> provider_in, std::function<void(DWORD)> sleep_in)
    : provider(std::move(provider_in)), sleep(std::move(sleep_in)),
      service_manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT), CloseServiceHandle), window(nullptr),
      relay(std::make_shared<Relay>())
{
    if (!sleep)
        sleep = [](DWORD ms) { Sleep(ms); };

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = Window_Procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = Window_Class;
    RegisterClassW(&window_class); // a second wrapper finds it registered
    // The window belongs to the thread that runs this constructor, which is what brings posted
    // completions back to it.
    window = CreateWindowExW(0, Window_Class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    relay->owner = this;
    relay->window = window;
}

SystemRestore::~SystemRestore()
{
    {
        // The relay is emptied before the provider goes, so a completion that arrives during its
        // teardown finds no target and does nothing. The lock is released first, because such a
        // completion has to take it.
        std::lock_guard<std::mutex> hold(relay->lock);
        relay->owner = nullptr;
        relay->window = nullptr;
    }
    provider.reset();
    // DestroyWindow works only on the thread that created the window, so the wrapper must be
    // destroyed where it was made. Completions still queued for the window are dropped.
    if (window)
        DestroyWindow(window);
}

void SystemRestore::Connect()
{
    provider->Connect();
}

std::vector<RestorePointRecord> SystemRestore::ListPoints()
{
    std::vector<RestorePointRow> rows;
    if (FAILED(provider->List(rows)))
        throw std::runtime_error("Can't receive Restore Points.");
    TIME_ZONE_INFORMATION zone = {};
    // Without a usable zone the zeroed one has a bias of 0, and the times stay in UTC.
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        zone = TIME_ZONE_INFORMATION();
    std::vector<RestorePointRecord> points;
    points.reserve(rows.size());
    for (const RestorePointRow &row : rows) {
        RestorePointRecord point;
        // A missing value never drops the point: text becomes empty, numbers 0 and the time
        // not-a-date-time.
        point.description = row.description.value_or(std::wstring());
        point.restore_point_type = row.restore_point_type.value_or(0);
        point.event_type = row.event_type.value_or(0);
        point.sequence_number = row.sequence_number.value_or(0);
        point.creation_time = row.creation_time ? Local_Creation_Time(*row.creation_time, zone)
                                                : boost::posix_time::ptime(boost::posix_time::not_a_date_time);
        points.push_back(point);
    }
    return points;
}

bool SystemRestore::CreatePoint(const std::wstring &description)
{
    RestoreProvider::Call_Result call = provider->Create(description, RESTORE_POINT_TYPE, EVENT_TYPE);
    // The wait follows a call that ran, even one that failed; when nothing was asked of the
    // service there is nothing to wait for.
    if (call.executed)
        sleep(CREATE_WAIT_MS);
    HRESULT failure = Failure_Code(call.result, call.return_value);
    // A call that never ran must not pass for a created point, even if the provider gave a success
    // code with it.
    if (!call.executed && SUCCEEDED(failure))
        failure = WBEM_E_FAILED;
    if (SUCCEEDED(failure))
        return true;
    CreateFailed(failure, Error_Text(failure));
    return false;
}

bool SystemRestore::RestorePoint(int sequence_number)
{
    // The callback holds the relay and not this, so a completion that outlives the wrapper still
    // has a valid lock to take.
    std::shared_ptr<Relay> target = relay;
    HRESULT started = provider->Start_Restore(sequence_number, [target](HRESULT result, DWORD return_value) {
        std::lock_guard<std::mutex> hold(target->lock);
        // a completion that cannot be posted is delivered here rather than lost
        if (target->window && PostMessageW(target->window, WM_RESTORE_DONE,
                                           static_cast<WPARAM>(static_cast<DWORD>(result)),
                                           static_cast<LPARAM>(return_value)))
            return;
        if (target->owner)
            target->owner->Report_Restore(result, return_value);
    });
    // The provider calls back only after a success code, so the failure signalled below is the
    // only report of this restore.
    if (SUCCEEDED(started))
        return true;
    RestoreFailed(started, Error_Text(started));
    return false;
}

void SystemRestore::Report_Restore(HRESULT result, DWORD return_value)
{
    HRESULT failure = Failure_Code(result, return_value);
    if (SUCCEEDED(failure))
        RestoreFinished();
    else
        RestoreFailed(failure, Error_Text(failure));
}

LRESULT CALLBACK SystemRestore::Window_Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_RESTORE_DONE) {
        auto *owner = reinterpret_cast<SystemRestore *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Reverses the casts made when posting. Going through DWORD keeps a code such as
        // 0x80041010 from being sign-extended in a 64-bit WPARAM.
        if (owner)
            owner->Report_Restore(static_cast<HRESULT>(static_cast<DWORD>(wparam)), static_cast<DWORD>(lparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Checks the text strictly, converts whole seconds through Windows and adds the fraction back at
// the end. With a bias of -60 and no daylight saving time, 20240115103000.500000+000 becomes
// 11:30:00.5 on the same day.
boost::posix_time::ptime SystemRestore::Local_Creation_Time(const std::wstring &wmi_time,
                                                            const TIME_ZONE_INFORMATION &zone)
{
    using namespace boost::posix_time;
    // the date's eight digits, the time's six, and an optional fraction; the offset after
    // it is left out, the time being UTC
    std::string text;
    for (wchar_t c : wmi_time) {
        // A sign among the first 14 characters is kept, so that the digit check below refuses the
        // text.
        if (text.size() >= 14 && (c == L'+' || c == L'-'))
            break;
        // Checked before narrowing, which could make a digit of another character: 0x0130 would be
        // cut to 0x30, a '0'.
        if (c > 0x7F)
            return ptime(not_a_date_time);
        text += static_cast<char>(c);
    }
    if (text.size() < 14)
        return ptime(not_a_date_time);
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9')
            return ptime(not_a_date_time);
    // the parser takes an hour of 25 as a day and an hour; a WMI time never holds one
    auto two_digits = [&text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    if (two_digits(8) > 23 || two_digits(10) > 59 || two_digits(12) > 59)
        return ptime(not_a_date_time);
    text.insert(8, "T");
    ptime utc;
    try {
        utc = from_iso_string(text);
    } catch (const std::exception &) {
        return ptime(not_a_date_time);
    }
    if (utc.is_special())
        return utc;

    boost::gregorian::date day = utc.date();
    time_duration of_day = utc.time_of_day();
    SYSTEMTIME universal = {};
    universal.wYear = static_cast<WORD>(day.year());
    universal.wMonth = static_cast<WORD>(day.month());
    universal.wDay = static_cast<WORD>(day.day());
    universal.wHour = static_cast<WORD>(of_day.hours());
    universal.wMinute = static_cast<WORD>(of_day.minutes());
    universal.wSecond = static_cast<WORD>(of_day.seconds());
    SYSTEMTIME local = {};
    TIME_ZONE_INFORMATION zone_copy = zone;
    // Bias is UTC minus local time in minutes, so it is subtracted. This fallback, used for
    // instance for a year before 1601, ignores daylight saving time.
    if (!SystemTimeToTzSpecificLocalTime(&zone_copy, &universal, &local))
        return utc - minutes(zone.Bias);
    try {
        ptime whole(boost::gregorian::date(local.wYear, local.wMonth, local.wDay),
                    hours(local.wHour) + minutes(local.wMinute) + seconds(local.wSecond));
        // SYSTEMTIME holds no microseconds, so the fraction bypasses the conversion. At boost's
        // default resolution the factor is 1, and 500000 ticks add half a second.
        return whole + microseconds(of_day.fractional_seconds() * (1000000 / time_duration::ticks_per_second()));
    } catch (const std::exception &) {
        return utc - minutes(zone.Bias);
    }
}

bool SystemRestore::Is_Unavailable(HRESULT code)
{
    switch (static_cast<unsigned long>(code)) {
    case 0x8004100CUL: // WBEM_E_NOT_SUPPORTED
    case 0x8004100EUL: // WBEM_E_INVALID_NAMESPACE
    case 0x80041010UL: // WBEM_E_INVALID_CLASS
    case 0x80041013UL: // WBEM_E_PROVIDER_LOAD_FAILURE
    case 0x80041055UL: // WBEM_E_INVALID_METHOD
    case 0x80040154UL: // REGDB_E_CLASSNOTREG: no WMI at all
        return true;
    default:
        break;
    }
    return code == HRESULT_FROM_WIN32(ERROR_SERVICE_DISABLED) ||
           code == HRESULT_FROM_WIN32(ERROR_SERVICE_DOES_NOT_EXIST);
}

std::wstring SystemRestore::Error_Text(HRESULT code)
{
    // The leading colons are needed because Error_Text alone names this function. Trailing blanks
    // and full stops go so that the code can follow: "Access is denied." becomes "Access is denied
    // (0x80070005)", and an empty text gives "Error 0x80070005".
    std::wstring text = ::Error_Text::Of(static_cast<DWORD>(code));
    while (!text.empty() && (text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    wchar_t number[16];
    swprintf(number, 16, L"0x%08lX", static_cast<unsigned long>(code));
    return text.empty() ? std::wstring(L"Error ") + number : text + L" (" + number + L")";
}

}
}
