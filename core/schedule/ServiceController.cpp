/*
 * Drives one named service through the service control manager. Both public methods get the
 * manager handle from Manager, which opens it on first use and keeps it for later calls, and then
 * open the service with just the rights they need. StartAutomatic waits out a pending stop, starts
 * the service and polls until it leaves the start-pending state. Failures are thrown as a class
 * that names the step.
 */
#include "ServiceController.h"

namespace WindowsSystemWrapers {
ServiceController::ServiceController(const wchar_t *service_name)
    : name(service_name ? service_name : L""), manager(nullptr)
{
}

// A failed attempt leaves manager null, so the next call tries again.
SC_HANDLE ServiceController::Manager()
{
    if (!manager) {
        // connecting is all that opening a service needs; more is refused to a standard user
        SC_HANDLE opened = OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, SC_MANAGER_CONNECT);
        if (!opened)
            throw OpenSCManagerError();
        manager = opened;
        manager_owner.reset(new Service_Handle(opened, &CloseServiceHandle));
    }
    return manager;
}

// A tenth of the service's hint, held within 1 to 10 seconds: a hint of 30000 gives 3000, 5000
// gives 1000 and 200000 gives 10000.
DWORD ServiceController::Wait_Step(DWORD wait_hint)
{
    DWORD step = wait_hint / 10;
    if (step < 1000)
        step = 1000;
    if (step > 10000)
        step = 10000;
    return step;
}

bool ServiceController::IsRunning()
{
    SC_HANDLE service = OpenServiceW(Manager(), name.c_str(), SERVICE_QUERY_STATUS);
    // The error class reads GetLastError as its default argument, so no other API call may come
    // between the failure and the throw.
    if (!service)
        throw OpenServiceError();
    Service_Handle owner(service, &CloseServiceHandle);
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service, &status))
        throw QueryServiceStatusError();
    return status.dwCurrentState == SERVICE_RUNNING;
}

void ServiceController::StartAutomatic()
{
    SC_HANDLE service = OpenServiceW(Manager(), name.c_str(),
                                     SERVICE_QUERY_STATUS | SERVICE_CHANGE_CONFIG | SERVICE_START);
    if (!service)
        throw OpenServiceError();
    Service_Handle owner(service, &CloseServiceHandle);

    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    auto query = [&]() {
        return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                                    sizeof(status), &needed) != FALSE;
    };
    if (!query())
        throw QueryServiceStatusError();
    // A service in any other state, paused or start-pending included, is left as it is, with its
    // start type unchanged.
    if (status.dwCurrentState != SERVICE_STOPPED && status.dwCurrentState != SERVICE_STOP_PENDING)
        return;

    // Must precede StartServiceW, which refuses a disabled service. The automatic start type stays
    // even if a later step throws.
    if (!ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr))
        throw ChangeServiceConfigFail();

    ULONGLONG noted_tick = GetTickCount64();
    DWORD noted_check_point = status.dwCheckPoint;
    while (status.dwCurrentState == SERVICE_STOP_PENDING) {
        Sleep(Wait_Step(status.dwWaitHint));
        if (!query())
            throw QueryServiceStatusError();
        if (status.dwCheckPoint > noted_check_point) {
            noted_tick = GetTickCount64();
            noted_check_point = status.dwCheckPoint;
        } else if (GetTickCount64() - noted_tick > status.dwWaitHint) {
            throw TimeoutWaitingForServiceToStop();
        }
    }

    if (!StartServiceW(service, 0, nullptr))
        throw StartServiceFail();
    if (!query())
        throw QueryServiceStatusError();
    noted_tick = GetTickCount64();
    noted_check_point = status.dwCheckPoint;
    while (status.dwCurrentState == SERVICE_START_PENDING) {
        Sleep(Wait_Step(status.dwWaitHint));
        // Unlike the stop loop, this one does not throw: the state check after it decides the
        // outcome.
        if (!query())
            break;
        if (status.dwCheckPoint > noted_check_point) {
            noted_tick = GetTickCount64();
            noted_check_point = status.dwCheckPoint;
        } else if (GetTickCount64() - noted_tick > status.dwWaitHint) {
            break;
        }
    }
    if (status.dwCurrentState != SERVICE_RUNNING)
        throw ServiceCantStart();
}
}
