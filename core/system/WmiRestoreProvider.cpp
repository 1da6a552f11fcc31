/*
 * Carries out the provider's calls against WMI. Connect obtains the locator, the services and the
 * class in turn, and the other calls depend on what it got. Create and Start_Restore both fill an
 * input object from Method_Input, then one waits for the answer while the other hands WMI a sink.
 * Each started restore stays in pending as a sink and a Restore_Call, which lets its end be
 * reported once at most. The next Start_Restore clears finished entries, and the destructor
 * cancels and releases the rest.
 */
#include "WmiRestoreProvider.h"
#include "SystemRestoreQuerySink.h"

namespace Common {
namespace Win {

namespace {
const wchar_t Class_Name[] = L"SystemRestore";

// WMI takes BSTRs, which carry a length in front of the text, so a plain literal will not do. The
// string is freed at the end of the scope; a failed allocation leaves null, which SysFreeString
// accepts.
class Bstr {
public:
    explicit Bstr(const wchar_t *text) : value(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    operator BSTR() const { return value; }

private:
    BSTR value;
};

// Takes the pointer by reference to null it, so releasing twice, or releasing something never
// obtained, does nothing. The error paths and Release_Connection rely on that.
template <typename T>
void Release(T *&pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

std::optional<std::wstring> Text_Property(IWbemClassObject *object, const wchar_t *name)
{
    VARIANT value;
    VariantInit(&value);
    std::optional<std::wstring> text;
    // A failed read, a null or another type all leave the text missing. SysStringLen gives the
    // full length, so an embedded null does not cut it short.
    if (SUCCEEDED(object->Get(name, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        text = std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return text;
}

std::optional<int> Number_Property(IWbemClassObject *object, const wchar_t *name)
{
    VARIANT value;
    VariantInit(&value);
    std::optional<int> number;
    if (SUCCEEDED(object->Get(name, 0, &value, nullptr, nullptr))) {
        switch (value.vt) {
        case VT_I4: number = value.lVal; break;
        // A value above the range of int turns negative, 4294967295 into -1; the readers of
        // "ReturnValue" cast it back to DWORD and get the same bits.
        case VT_UI4: number = static_cast<int>(value.ulVal); break;
        case VT_INT: number = value.intVal; break;
        case VT_UINT: number = static_cast<int>(value.uintVal); break;
        case VT_I2: number = value.iVal; break;
        case VT_UI2: number = value.uiVal; break;
        case VT_I1: number = value.cVal; break;
        case VT_UI1: number = value.bVal; break;
        default: break;
        }
    }
    VariantClear(&value);
    return number;
}

HRESULT Put_Number(IWbemClassObject *object, const wchar_t *name, int number)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = number;
    return object->Put(name, 0, &value, 0);
}

HRESULT Put_Text(IWbemClassObject *object, const wchar_t *name, const std::wstring &text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // Allocated by length, so empty text still gives a valid string and null can only mean lack of
    // memory. VariantClear frees it whether or not Put took the value.
    value.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    if (!value.bstrVal)
        return E_OUTOFMEMORY;
    HRESULT result = object->Put(name, 0, &value, 0);
    VariantClear(&value);
    return result;
}
}

// One asynchronous "Restore": reports its end once, whichever of WMI's threads sees it.
struct WmiRestoreProvider::Restore_Call {
    explicit Restore_Call(Restore_Done done) : done(std::move(done)) {}

    // The return value comes through Indicate, ahead of the final status, so it waits here until
    // Finish reports both together.
    void Note_Return_Value(DWORD value)
    {
        std::lock_guard<std::mutex> hold(lock);
        return_value = value;
    }
    void Finish(HRESULT result)
    {
        // The callback is swapped out under the lock but called after it is released, so it may
        // use this object without deadlock. Setting finished in the same locked step makes a
        // second Finish return at once.
        Restore_Done report;
        DWORD value;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (finished)
                return;
            finished = true;
            report.swap(done);
            value = return_value;
        }
        if (report)
            report(result, value);
    }
    // Stops any report not yet taken out by Finish, and marks the call finished so that a later
    // status is ignored.
    void Detach()
    {
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
        done = nullptr;
    }
    bool Is_Finished()
    {
        std::lock_guard<std::mutex> hold(lock);
        return finished;
    }

    std::mutex lock;
    Restore_Done done;
    DWORD return_value = 0;
    bool finished = false;
};

WmiRestoreProvider::WmiRestoreProvider() : locator(nullptr), services(nullptr), restore_class(nullptr)
{
}

WmiRestoreProvider::WmiRestoreProvider(IWbemServices *services_in, IWbemClassObject *restore_class_in)
    : locator(nullptr), services(services_in), restore_class(restore_class_in)
{
    if (services)
        services->AddRef();
    if (restore_class)
        restore_class->AddRef();
}

WmiRestoreProvider::~WmiRestoreProvider()
{
    for (Pending &call : pending) {
        // Read before Detach, which itself marks the call finished. Detach in turn comes before
        // the cancel, because cancelling can bring a last status that must no longer be reported.
        // The services are needed for the cancel, so the connection is released after the loop.
        bool running = !call.call->Is_Finished();
        call.call->Detach();
        if (running && services)
            services->CancelAsyncCall(call.sink);
        call.sink->Release();
    }
    pending.clear();
    Release_Connection();
}

void WmiRestoreProvider::Release_Connection()
{
    Release(locator);
    Release(services);
    Release(restore_class);
}

void WmiRestoreProvider::Connect()
{
    Release_Connection();
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void **>(&locator)))) {
        locator = nullptr;
        return;
    }
    Bstr space(L"ROOT\\DEFAULT");
    if (FAILED(locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services))) {
        services = nullptr;
        return;
    }
    // Makes calls through the proxy run under the caller's identity. If this fails the services
    // are given up too, because List checks nothing else before using them.
    if (FAILED(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
        Release(services);
        return;
    }
    Bstr name(Class_Name);
    // Without the class, List still works on the services alone, while Method_Input refuses to
    // prepare a method.
    if (FAILED(services->GetObject(name, 0, nullptr, &restore_class, nullptr)))
        restore_class = nullptr;
}

HRESULT WmiRestoreProvider::List(std::vector<RestorePointRow> &rows)
{
    if (!services)
        return WBEM_E_INITIALIZATION_FAILURE;
    IEnumWbemClassObject *instances = nullptr;
    Bstr name(Class_Name);
    HRESULT result =
        services->CreateInstanceEnum(name, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_DIRECT_READ, nullptr, &instances);
    // A success code without an enumerator is turned into a failure, so the loop never meets a
    // null pointer.
    if (FAILED(result) || !instances)
        return FAILED(result) ? result : static_cast<HRESULT>(WBEM_E_FAILED);
    HRESULT outcome = S_OK;
    for (;;) {
        IWbemClassObject *object = nullptr;
        ULONG returned = 0;
        // Fetches one instance at a time and blocks until it comes. The end of the list is a
        // success code with no object returned, which leaves the outcome at S_OK.
        HRESULT next = instances->Next(WBEM_INFINITE, 1, &object, &returned);
        if (FAILED(next) || returned == 0 || !object) {
            Release(object);
            // a list cut short by a failure is no list
            if (FAILED(next))
                outcome = next;
            break;
        }
        RestorePointRow row;
        row.description = Text_Property(object, L"Description");
        row.restore_point_type = Number_Property(object, L"RestorePointType");
        row.event_type = Number_Property(object, L"EventType");
        row.sequence_number = Number_Property(object, L"SequenceNumber");
        row.creation_time = Text_Property(object, L"CreationTime");
        // Rows are appended as they are read, so after a failed result the vector may hold a
        // partial list that the caller must ignore.
        rows.push_back(row);
        Release(object);
    }
    instances->Release();
    return outcome;
}

HRESULT WmiRestoreProvider::Method_Input(const wchar_t *method, IWbemClassObject *&input)
{
    input = nullptr;
    if (!services || !restore_class)
        return WBEM_E_INITIALIZATION_FAILURE;
    IWbemClassObject *signature = nullptr;
    HRESULT result = restore_class->GetMethod(method, 0, &signature, nullptr);
    // a method without an input signature cannot take its arguments
    if (FAILED(result) || !signature) {
        Release(signature);
        return FAILED(result) ? result : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
    }
    // The signature only describes the parameters; the values go into an instance spawned from it.
    // On success the caller owns that instance and must release it, and on failure input is null.
    result = signature->SpawnInstance(0, &input);
    signature->Release();
    if (FAILED(result) || !input) {
        Release(input);
        return FAILED(result) ? result : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
    }
    return S_OK;
}

RestoreProvider::Call_Result WmiRestoreProvider::Create(const std::wstring &description, int restore_point_type,
                                                        int event_type)
{
    IWbemClassObject *input = nullptr;
    HRESULT result = Method_Input(L"CreateRestorePoint", input);
    if (SUCCEEDED(result))
        result = Put_Text(input, L"Description", description);
    if (SUCCEEDED(result))
        result = Put_Number(input, L"RestorePointType", restore_point_type);
    if (SUCCEEDED(result))
        result = Put_Number(input, L"EventType", event_type);
    // Any failure up to here means the service was not asked, which the false tells CreatePoint so
    // that it skips its wait.
    if (FAILED(result)) {
        Release(input);
        return Call_Result{false, result, 0};
    }
    IWbemClassObject *output = nullptr;
    Bstr path(Class_Name), method(L"CreateRestorePoint");
    // synchronous: returns when the service is done with the point
    result = services->ExecMethod(path, method, 0, nullptr, input, &output, nullptr);
    // Stays 0 when the call fails or gives no readable number, and then the HRESULT alone decides.
    DWORD return_value = 0;
    if (SUCCEEDED(result) && output) {
        std::optional<int> value = Number_Property(output, L"ReturnValue");
        if (value)
            return_value = static_cast<DWORD>(*value);
    }
    Release(output);
    Release(input);
    return Call_Result{true, result, return_value};
}

void WmiRestoreProvider::Forget_Finished_Calls()
{
    // The index moves on only when nothing was erased, because erasing shifts the next entry into
    // the current place.
    for (size_t i = 0; i < pending.size();) {
        if (pending[i].call->Is_Finished()) {
            pending[i].sink->Release();
            pending.erase(pending.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

HRESULT WmiRestoreProvider::Start_Restore(int sequence_number, Restore_Done done)
{
    // Finished sinks are released here and not in their own completion, which runs on a WMI thread
    // while pending has no lock.
    Forget_Finished_Calls();
    IWbemClassObject *input = nullptr;
    HRESULT result = Method_Input(L"Restore", input);
    if (SUCCEEDED(result))
        result = Put_Number(input, L"SequenceNumber", sequence_number);
    if (FAILED(result)) {
        Release(input);
        return result;
    }

    // Shared by both slots and the pending entry, so it lives as long as any of them. The slots
    // capture only this, never the provider.
    auto call = std::make_shared<Restore_Call>(std::move(done));
    auto *sink = new Private::SystemRestoreQuerySink();
    sink->AddRef(); // ours, so that a refused call cannot leak it or free it under us
    sink->indicate_signal.connect([call](LONG count, IWbemClassObject **objects) {
        for (LONG i = 0; objects && i < count; ++i) {
            if (!objects[i])
                continue;
            std::optional<int> value = Number_Property(objects[i], L"ReturnValue");
            if (value)
                call->Note_Return_Value(static_cast<DWORD>(*value));
        }
    });
    // Other status reports, such as progress, do not end the call.
    sink->status_signal.connect([call](LONG flags, HRESULT status, BSTR, IWbemClassObject *) {
        if (flags == WBEM_STATUS_COMPLETE)
            call->Finish(status);
    });

    Bstr path(Class_Name), method(L"Restore");
    result = services->ExecMethodAsync(path, method, 0, nullptr, input, sink);
    input->Release();
    // The returned code is the only report of a refused call, so the callback is dropped before
    // our reference to the sink is given up.
    if (FAILED(result)) {
        call->Detach();
        sink->Release();
        return result;
    }
    // The restore may already have ended by now. The entry is then simply a finished one, which
    // the next start clears or the destructor releases without cancelling.
    pending.push_back(Pending{sink, call});
    return S_OK;
}

}
}
