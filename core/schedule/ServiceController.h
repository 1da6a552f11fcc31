#pragma once
// Asks the service control manager whether one service runs, and starts it with the
// automatic start type when it is stopped. Failures are ServiceErrors.

#include <windows.h>
#include <memory>
#include <string>
#include "AutoHandleDeleterImpl.h"
#include "ServiceErrors.h"

namespace WindowsSystemWrapers {
class ServiceController {
public:
    explicit ServiceController(const wchar_t *service_name);
    ServiceController(const ServiceController &) = delete;
    ServiceController &operator=(const ServiceController &) = delete;

    bool IsRunning();
    void StartAutomatic();

private:
    typedef Common::Private::AutoHandleDeleterImpl<SC_HANDLE, BOOL> Service_Handle;

    SC_HANDLE Manager();
    static DWORD Wait_Step(DWORD wait_hint);

    std::wstring name;
    SC_HANDLE manager;
    std::unique_ptr<Common::Private::AutoHandleDeleter> manager_owner;
};
}
