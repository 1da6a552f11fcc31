#pragma once
// The restore service through WMI: the class "SystemRestore" in ROOT\DEFAULT. COM must be
// initialised on the calling thread.

#include <windows.h>
#include <wbemidl.h>
#include <memory>
#include <mutex>
#include <vector>
#include "RestoreProvider.h"

namespace Common {
namespace Win {
namespace Private {
class SystemRestoreQuerySink;
}

class WmiRestoreProvider : public RestoreProvider {
public:
    WmiRestoreProvider();
    // An existing connection (both are kept with a reference of their own); Connect
    // replaces it.
    WmiRestoreProvider(IWbemServices *services, IWbemClassObject *restore_class);
    // cancels restores still running, so that no completion reaches a dead owner
    ~WmiRestoreProvider() override;
    WmiRestoreProvider(const WmiRestoreProvider &) = delete;
    WmiRestoreProvider &operator=(const WmiRestoreProvider &) = delete;

    void Connect() override;
    HRESULT List(std::vector<RestorePointRow> &rows) override;
    Call_Result Create(const std::wstring &description, int restore_point_type, int event_type) override;
    HRESULT Start_Restore(int sequence_number, Restore_Done done) override;

    bool Is_Connected() const { return services != nullptr && restore_class != nullptr; }

private:
    struct Restore_Call;
    struct Pending {
        Private::SystemRestoreQuerySink *sink;
        std::shared_ptr<Restore_Call> call;
    };

    void Release_Connection();
    // the input object of a method, or a failed result
    HRESULT Method_Input(const wchar_t *method, IWbemClassObject *&input);
    void Forget_Finished_Calls();

    IWbemLocator *locator;
    IWbemServices *services;
    IWbemClassObject *restore_class;
    std::vector<Pending> pending;
};

}
}
