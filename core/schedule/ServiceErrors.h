#pragma once
// The service-control failures of ServiceController: a base that carries the system
// error code and one class per failing step, each with its fixed message.

#include <windows.h>
#include <exception>

namespace WindowsSystemWrapers {
class ServiceErrors : public std::exception {
public:
    explicit ServiceErrors(int error_code) : error_code(error_code) {}
    int error_code;
};

#define HK_SERVICE_ERROR(NAME, TEXT)                                   \
    class NAME : public ServiceErrors {                                \
    public:                                                            \
        explicit NAME(int code = static_cast<int>(GetLastError()))     \
            : ServiceErrors(code) {}                                   \
        const char *what() const noexcept override { return TEXT; }    \
    };

HK_SERVICE_ERROR(OpenSCManagerError, "Cant Open SCManager")
HK_SERVICE_ERROR(OpenServiceError, "Open Service Error")
HK_SERVICE_ERROR(QueryServiceStatusError, "Query Service Status Error")
HK_SERVICE_ERROR(ChangeServiceConfigFail, "Change Service Config Fail")
HK_SERVICE_ERROR(TimeoutWaitingForServiceToStop, "Timeout Waiting For Service To Stop")
HK_SERVICE_ERROR(StartServiceFail, "Start Service Fail")
HK_SERVICE_ERROR(ServiceCantStart, "Service Cant Start")

#undef HK_SERVICE_ERROR
}
