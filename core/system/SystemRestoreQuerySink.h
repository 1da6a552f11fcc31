#pragma once
// The WMI object sink of an asynchronous System Restore call: it turns WMI's callbacks,
// which arrive on WMI's own threads, into signals, one callback at a time.

#include <windows.h>
#include <wbemidl.h>
#include <mutex>
#include <boost/signals2/signal.hpp>

namespace Common {
namespace Win {
namespace Private {

class SystemRestoreQuerySink : public IWbemObjectSink {
public:
    SystemRestoreQuerySink();
    SystemRestoreQuerySink(const SystemRestoreQuerySink &) = delete;
    SystemRestoreQuerySink &operator=(const SystemRestoreQuerySink &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Indicate(LONG count, IWbemClassObject **objects) override;
    HRESULT STDMETHODCALLTYPE SetStatus(LONG flags, HRESULT result, BSTR text, IWbemClassObject *object) override;

    LONG Get_Reference_Count() const { return reference_count; }

    volatile LONG reference_count;
    // held by QueryInterface, Release, Indicate and SetStatus; a slot may call back in
    std::recursive_mutex lock;
    boost::signals2::signal<void(LONG, HRESULT, BSTR, IWbemClassObject *)> status_signal;
    boost::signals2::signal<void(LONG, IWbemClassObject **)> indicate_signal;

private:
    // only Release deletes it
    virtual ~SystemRestoreQuerySink();
};

}
}
}
