/*
 * Drives WmiRestoreProvider against hand-written COM fakes that record what they are asked and
 * answer with values the test has set. The fixture holds a services fake and a restore class
 * object; a provider gets both and its requests arrive in ExecMethod or ExecMethodAsync. For a
 * restore the fake only keeps the sink: the test then plays WMI by calling Indicate and SetStatus
 * on it, and the outcome lands in Done_Calls. Reference counts start at 0 and are part of what is
 * checked, so whoever creates a fake object must take the first reference.
 */
#include <gtest/gtest.h>
#include "SystemRestoreQuerySink.h"
#include "WmiRestoreProvider.h"

#include <wbemidl.h>
#include <map>
#include <string>
#include <vector>

using namespace Common::Win;

namespace {
// what the provider never calls
#define NOT_CALLED(call) HRESULT STDMETHODCALLTYPE call override { return E_NOTIMPL; }

// a fake is IUnknown and the one interface it stands in for
HRESULT Query(IUnknown *self, REFIID asked, REFIID own, void **object)
{
    // Asking for either identity gives the same pointer, with a reference the caller has to
    // release.
    if (asked == IID_IUnknown || asked == own) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    // The out pointer is already null here, as COM requires of a refused query.
    return E_NOINTERFACE;
}

// Objects and services of a stand-in WMI: only what the provider calls does anything.
class Fake_Object final : public IWbemClassObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override
    {
        return Query(this, riid, IID_IWbemClassObject, object);
    }
    // The count starts at 0, so a new object needs one AddRef before it is handed on. A Release
    // without it would wrap the unsigned count past zero, and the object would not be deleted.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the member is gone after "delete this".
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT *value, CIMTYPE *, LONG *) override
    {
        // Looks only among the numbers: a text stored by Put is not found here, tests read it from
        // the maps.
        auto found = numbers.find(name);
        // Set to empty before the lookup is judged, so the caller can clear the variant even after
        // WBEM_E_NOT_FOUND.
        VariantInit(value);
        if (found == numbers.end())
            return WBEM_E_NOT_FOUND;
        value->vt = VT_I4;
        value->lVal = found->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR name, LONG, VARIANT *value, CIMTYPE) override
    {
        // The variant's type picks the map, and a type other than these two is refused, so a
        // provider that sends a number in another width fails the test. A string is copied, and
        // the caller may free its BSTR afterwards.
        if (value->vt == VT_I4)
            numbers[name] = value->lVal;
        else if (value->vt == VT_BSTR)
            texts[name] = value->bstrVal;
        else
            return WBEM_E_TYPE_MISMATCH;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject **instance) override
    {
        *instance = new Fake_Object();
        (*instance)->AddRef();
        // A bare pointer without a reference: the one reference belongs to the caller, and the
        // pointer is stale once that is released.
        last_spawned = static_cast<Fake_Object *>(*instance);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject **in, IWbemClassObject **out) override
    {
        if (out)
            *out = nullptr;
        *in = nullptr;
        // Success together with a null signature: a caller that looks only at the HRESULT would go
        // on to use a null pointer.
        if (!has_signatures)
            return S_OK; // as Wine: found, but without an input signature
        *in = signature = new Fake_Object();
        // This reference is the caller's; the signature member holds none of its own.
        signature->AddRef();
        return S_OK;
    }
    // The interface is pure virtual, so each method needs a body before the fake can be created.
    // E_NOTIMPL makes an unexpected call show up as a failure.
    NOT_CALLED(GetQualifierSet(IWbemQualifierSet **))
    NOT_CALLED(Delete(LPCWSTR))
    NOT_CALLED(GetNames(LPCWSTR, LONG, VARIANT *, SAFEARRAY **))
    NOT_CALLED(BeginEnumeration(LONG))
    NOT_CALLED(Next(LONG, BSTR *, VARIANT *, CIMTYPE *, LONG *))
    NOT_CALLED(EndEnumeration())
    NOT_CALLED(GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet **))
    NOT_CALLED(Clone(IWbemClassObject **))
    NOT_CALLED(GetObjectText(LONG, BSTR *))
    NOT_CALLED(SpawnDerivedClass(LONG, IWbemClassObject **))
    NOT_CALLED(CompareTo(LONG, IWbemClassObject *))
    NOT_CALLED(GetPropertyOrigin(LPCWSTR, BSTR *))
    NOT_CALLED(InheritsFrom(LPCWSTR))
    NOT_CALLED(PutMethod(LPCWSTR, LONG, IWbemClassObject *, IWbemClassObject *))
    NOT_CALLED(DeleteMethod(LPCWSTR))
    NOT_CALLED(BeginMethodEnumeration(LONG))
    NOT_CALLED(NextMethod(LONG, BSTR *, IWbemClassObject **, IWbemClassObject **))
    NOT_CALLED(EndMethodEnumeration())
    NOT_CALLED(GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet **))
    NOT_CALLED(GetMethodOrigin(LPCWSTR, BSTR *))

    ULONG references = 0;
    bool has_signatures = true;
    Fake_Object *signature = nullptr;
    Fake_Object *last_spawned = nullptr;
    // Filled by Put, or directly by a test that builds an output object, and read back by Get.
    std::map<std::wstring, LONG> numbers;
    std::map<std::wstring, std::wstring> texts;
};

class Fake_Services : public IWbemServices {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override
    {
        return Query(this, riid, IID_IWbemServices, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; } // lives on the test's stack
    HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR method, LONG, IWbemContext *, IWbemClassObject *in,
                                         IWbemClassObject **out, IWbemCallResult **) override
    {
        // Noted before the result is decided, so a call that is made to fail is still on record.
        methods.push_back(method);
        input = static_cast<Fake_Object *>(in);
        // Copies are taken because the provider may release its input object as soon as the call
        // returns; the bare input pointer must not be followed after that.
        input_texts = input->texts;
        input_numbers = input->numbers;
        // A failing call leaves *out as the caller set it.
        if (FAILED(exec_result))
            return exec_result;
        if (out) {
            auto *result = new Fake_Object();
            result->AddRef();
            // With return_value at -1 the output object exists but has no ReturnValue, so a Get
            // for it answers WBEM_E_NOT_FOUND.
            if (return_value >= 0)
                result->numbers[L"ReturnValue"] = return_value;
            *out = result;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR method, LONG, IWbemContext *,
                                              IWbemClassObject *in, IWbemObjectSink *handler) override
    {
        methods.push_back(method);
        input_numbers = static_cast<Fake_Object *>(in)->numbers;
        if (FAILED(exec_result))
            return exec_result; // without taking a reference, as Wine does
        // Nothing is called back from here. The sink waits for the test to drive it, and there is
        // room for one: drop it before another restore is accepted.
        sink = handler;
        // This reference keeps the sink alive when its provider is destroyed first, which the
        // cancel test needs for its late SetStatus.
        sink->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink *handler) override
    {
        // Only noted: the sink is neither released nor told, so the test decides when the last
        // status comes. The stored pointer is for comparing.
        cancelled.push_back(handler);
        return S_OK;
    }
    NOT_CALLED(OpenNamespace(const BSTR, LONG, IWbemContext *, IWbemServices **, IWbemCallResult **))
    NOT_CALLED(QueryObjectSink(LONG, IWbemObjectSink **))
    NOT_CALLED(GetObject(const BSTR, LONG, IWbemContext *, IWbemClassObject **, IWbemCallResult **))
    NOT_CALLED(GetObjectAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(PutClass(IWbemClassObject *, LONG, IWbemContext *, IWbemCallResult **))
    NOT_CALLED(PutClassAsync(IWbemClassObject *, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(DeleteClass(const BSTR, LONG, IWbemContext *, IWbemCallResult **))
    NOT_CALLED(DeleteClassAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(CreateClassEnum(const BSTR, LONG, IWbemContext *, IEnumWbemClassObject **))
    NOT_CALLED(CreateClassEnumAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(PutInstance(IWbemClassObject *, LONG, IWbemContext *, IWbemCallResult **))
    NOT_CALLED(PutInstanceAsync(IWbemClassObject *, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(DeleteInstance(const BSTR, LONG, IWbemContext *, IWbemCallResult **))
    NOT_CALLED(DeleteInstanceAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *))
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext *, IEnumWbemClassObject **) override
    {
        // A definite error instead of E_NOTIMPL, so the test of List can tell that exactly this
        // result was handed on.
        return WBEM_E_ACCESS_DENIED;
    }
    NOT_CALLED(CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(ExecQuery(const BSTR, const BSTR, LONG, IWbemContext *, IEnumWbemClassObject **))
    NOT_CALLED(ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext *, IWbemObjectSink *))
    NOT_CALLED(ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext *, IEnumWbemClassObject **))
    NOT_CALLED(ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext *, IWbemObjectSink *))

    // WMI lets go of the sink at the end of a call
    void Drop_Sink()
    {
        // Harmless to repeat: TearDown calls it also after tests that dropped the sink themselves
        // or never got one.
        if (sink)
            sink->Release();
        sink = nullptr;
    }

    // Back at 0 once each provider, and a sink if it holds one, has given up its references.
    ULONG references = 0;
    // Decides both the synchronous and the asynchronous call.
    HRESULT exec_result = S_OK;
    LONG return_value = 0; // negative: no ReturnValue in the output
    std::vector<std::wstring> methods;
    Fake_Object *input = nullptr;
    std::map<std::wstring, std::wstring> input_texts;
    std::map<std::wstring, LONG> input_numbers;
    IWbemObjectSink *sink = nullptr;
    std::vector<IWbemObjectSink *> cancelled;
};

struct Done_Calls {
    std::vector<std::pair<HRESULT, DWORD>> calls;
    RestoreProvider::Restore_Done Callback()
    {
        // The callback holds a pointer to this object, which must stay in place and outlive the
        // last call that can still reach it.
        return [this](HRESULT result, DWORD value) { calls.emplace_back(result, value); };
    }
};

class WmiProvider : public testing::Test {
protected:
    void SetUp() override
    {
        restore_class = new Fake_Object();
        restore_class->AddRef();
    }
    void TearDown() override
    {
        // Providers are locals of the test bodies and are gone by now, while the services fake is
        // still alive for whatever the dying sink releases.
        services.Drop_Sink();
        restore_class->Release();
    }
    Fake_Services services;
    Fake_Object *restore_class = nullptr;
};
}

TEST_F(WmiProvider, CreatePassesItsArgumentsAndReadsTheReturnValue)
{
    // Two failures are kept apart: ERROR_SERVICE_DISABLED (1058) travels in return_value while
    // result stays S_OK, and a refused call puts its HRESULT in result and leaves return_value at
    // 0. A missing ReturnValue (-1 in the fake) reads as 0.
    struct {
        HRESULT exec_result;
        LONG return_value;
        HRESULT result;
        DWORD reported_value;
    } cases[] = {
        {S_OK, 0, S_OK, 0},
        {S_OK, ERROR_SERVICE_DISABLED, S_OK, ERROR_SERVICE_DISABLED},
        {S_OK, -1, S_OK, 0},
        {static_cast<HRESULT>(WBEM_E_ACCESS_DENIED), 0, static_cast<HRESULT>(WBEM_E_ACCESS_DENIED), 0},
    };
    for (auto &c : cases) {
        services.exec_result = c.exec_result;
        services.return_value = c.return_value;
        // A new provider for each row, destroyed at the end of it, so a reference leaked by any
        // row shows in the count after the loop.
        WmiRestoreProvider provider(&services, restore_class);
        RestoreProvider::Call_Result call = provider.Create(L"Quillmark Hivekeeper", 10, 100);
        // True for the refused row too: executed tells that the call was made, not that it
        // succeeded.
        EXPECT_TRUE(call.executed);
        EXPECT_EQ(c.result, call.result);
        EXPECT_EQ(c.reported_value, call.return_value);
        EXPECT_EQ(L"CreateRestorePoint", services.methods.back());
        EXPECT_EQ(L"Quillmark Hivekeeper", services.input_texts[L"Description"]);
        EXPECT_EQ(10, services.input_numbers[L"RestorePointType"]);
        EXPECT_EQ(100, services.input_numbers[L"EventType"]);
    }
    EXPECT_EQ(0u, services.references);
}

TEST_F(WmiProvider, MethodsWithoutAnInputSignatureAreNotSupported)
{
    restore_class->has_signatures = false;
    WmiRestoreProvider provider(&services, restore_class);
    RestoreProvider::Call_Result call = provider.Create(L"x", 10, 100);
    EXPECT_FALSE(call.executed);
    EXPECT_EQ(static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED), call.result);
    Done_Calls done;
    // A restore that can't start reports through the return value alone; the callback stays
    // silent.
    EXPECT_EQ(static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED), provider.Start_Restore(3, done.Callback()));
    EXPECT_TRUE(services.methods.empty());
    EXPECT_TRUE(done.calls.empty());
}

TEST_F(WmiProvider, ARestoreEndsOnceAtTheFinalStatusWithItsReturnValue)
{
    WmiRestoreProvider provider(&services, restore_class);
    Done_Calls done;
    ASSERT_EQ(S_OK, provider.Start_Restore(9, done.Callback()));
    EXPECT_EQ(L"Restore", services.methods.back());
    EXPECT_EQ(9, services.input_numbers[L"SequenceNumber"]);
    ASSERT_NE(nullptr, services.sink);

    // Progress is not an end, so the callback must still be waiting.
    services.sink->SetStatus(WBEM_STATUS_PROGRESS, S_OK, nullptr, nullptr);
    EXPECT_TRUE(done.calls.empty());
    auto *output = new Fake_Object();
    output->AddRef();
    output->numbers[L"ReturnValue"] = ERROR_INVALID_PARAMETER;
    // The null entry checks that the sink gets past a gap in the array.
    IWbemClassObject *objects[] = {output, nullptr};
    services.sink->Indicate(2, objects);
    // The test lets go of the output before the final status, so the sink must have taken what it
    // needs during Indicate.
    output->Release();
    services.sink->SetStatus(WBEM_STATUS_COMPLETE, S_OK, nullptr, nullptr);
    // Repeated on purpose: the second final status must not produce a second callback.
    services.sink->SetStatus(WBEM_STATUS_COMPLETE, S_OK, nullptr, nullptr);
    ASSERT_EQ(1u, done.calls.size());
    EXPECT_EQ(S_OK, done.calls[0].first);
    // The 87 from Indicate was held back until the final status and delivered together with it.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), done.calls[0].second);
    services.Drop_Sink();
    EXPECT_TRUE(services.cancelled.empty());
}

TEST_F(WmiProvider, AFailedFinalStatusIsPassedOn)
{
    WmiRestoreProvider provider(&services, restore_class);
    Done_Calls done;
    ASSERT_EQ(S_OK, provider.Start_Restore(2, done.Callback()));
    // No Indicate comes first, so the HRESULT is all there is to report.
    services.sink->SetStatus(WBEM_STATUS_COMPLETE, WBEM_E_ACCESS_DENIED, nullptr, nullptr);
    ASSERT_EQ(1u, done.calls.size());
    EXPECT_EQ(static_cast<HRESULT>(WBEM_E_ACCESS_DENIED), done.calls[0].first);
}

TEST_F(WmiProvider, ARefusedAsyncCallIsAFailureAndLeavesNoSink)
{
    services.exec_result = WBEM_E_FAILED;
    Done_Calls done;
    {
        // The inner scope ends the provider before the checks, so they also cover its destructor:
        // it must not cancel a call that was never accepted.
        WmiRestoreProvider provider(&services, restore_class);
        EXPECT_EQ(static_cast<HRESULT>(WBEM_E_FAILED), provider.Start_Restore(1, done.Callback()));
    }
    EXPECT_EQ(nullptr, services.sink);
    EXPECT_TRUE(services.cancelled.empty());
    EXPECT_TRUE(done.calls.empty());
    EXPECT_EQ(0u, services.references);
}

TEST_F(WmiProvider, ARestoreStillRunningIsCancelledWithTheProviderAndReportsNothingLater)
{
    // Declared outside the provider's scope, so a callback that came too late would be recorded
    // here.
    Done_Calls done;
    {
        WmiRestoreProvider provider(&services, restore_class);
        ASSERT_EQ(S_OK, provider.Start_Restore(6, done.Callback()));
    }
    ASSERT_EQ(1u, services.cancelled.size());
    // The cancel must name the very sink that was given to ExecMethodAsync, since WMI finds the
    // call by it.
    EXPECT_EQ(services.sink, services.cancelled[0]);
    // WMI's last word after the cancel reaches nobody
    services.sink->SetStatus(WBEM_STATUS_COMPLETE, WBEM_E_CALL_CANCELLED, nullptr, nullptr);
    EXPECT_TRUE(done.calls.empty());
    services.Drop_Sink();
}

TEST_F(WmiProvider, WithoutAConnectionNothingIsAsked)
{
    WmiRestoreProvider provider;
    std::vector<RestorePointRow> rows;
    EXPECT_TRUE(FAILED(provider.List(rows)));
    // Not executed, unlike a call that WMI refused.
    EXPECT_FALSE(provider.Create(L"x", 10, 100).executed);
    Done_Calls done;
    EXPECT_TRUE(FAILED(provider.Start_Restore(1, done.Callback())));
    EXPECT_FALSE(provider.Is_Connected());

    WmiRestoreProvider refused(&services, restore_class);
    // The result of CreateInstanceEnum comes through unchanged, and rows has gained nothing from
    // either failed listing.
    EXPECT_EQ(static_cast<HRESULT>(WBEM_E_ACCESS_DENIED), refused.List(rows));
    EXPECT_TRUE(rows.empty());
}
