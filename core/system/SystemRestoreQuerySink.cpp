/*
 * Passes WMI's result and status callbacks on as signals and counts its own COM references. Slots
 * run on the calling thread inside the recursive lock, so they must not wait for another callback
 * of the same sink. The count starts at zero: whoever creates a sink takes a reference before
 * handing it out, and the last Release deletes it.
 */
#include "SystemRestoreQuerySink.h"

namespace Common {
namespace Win {
namespace Private {

SystemRestoreQuerySink::SystemRestoreQuerySink() : reference_count(0)
{
}

SystemRestoreQuerySink::~SystemRestoreQuerySink()
{
}

HRESULT STDMETHODCALLTYPE SystemRestoreQuerySink::QueryInterface(REFIID riid, void **object)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IWbemObjectSink) {
        *object = static_cast<IWbemObjectSink *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE SystemRestoreQuerySink::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&reference_count));
}

ULONG STDMETHODCALLTYPE SystemRestoreQuerySink::Release()
{
    // The count is kept in a local and the lock's block ends before the delete, since the mutex is
    // a member and must not be destroyed while held.
    LONG count;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        count = InterlockedDecrement(&reference_count);
    }
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE SystemRestoreQuerySink::Indicate(LONG count, IWbemClassObject **objects)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    indicate_signal(count, objects);
    return WBEM_S_NO_ERROR;
}

HRESULT STDMETHODCALLTYPE SystemRestoreQuerySink::SetStatus(LONG flags, HRESULT result, BSTR text,
                                                            IWbemClassObject *object)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    status_signal(flags, result, text, object);
    return WBEM_S_NO_ERROR;
}

}
}
}
