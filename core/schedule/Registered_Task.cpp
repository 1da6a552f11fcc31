/*
 * Reaches the Task Scheduler 2.0 interfaces through a chain of COM objects: service, root folder,
 * task, definition. Open_Root makes the service with service_maker and connects it, Open_Task goes
 * on to the named task, and the public methods build on one or the other. Each call opens its own
 * chain; the maker pointer is the only state shared between calls. Within a chain, a step runs
 * only when the one before it succeeded.
 */
#include "Registered_Task.h"

#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>
#include "ComRef.h"

#ifndef SCHED_E_TASK_NOT_V1_COMPAT
// Defined here only when the SDK headers lack it; Raise_To_Highest compares its result with it.
#define SCHED_E_TASK_NOT_V1_COMPAT _HRESULT_TYPEDEF_(0x80041327L)
#endif

namespace {
class Bstr {
public:
    explicit Bstr(const std::wstring &text) : value(SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()))) {}
    Bstr() : value(nullptr) {}
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    BSTR Get() const { return value; }
    // For a callee that stores a new string: the old pointer is overwritten without being freed,
    // so call it on an empty Bstr.
    BSTR *Out() { return &value; }

private:
    BSTR value;
};

VARIANT Empty()
{
    VARIANT empty;
    VariantInit(&empty);
    return empty;
}

HRESULT System_Service(ITaskService **service)
{
    return CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                            reinterpret_cast<void **>(service));
}

// Read anew by each Open_Root, so a replaced maker takes effect from the next call on.
Registered_Task::Service_Maker service_maker = System_Service;

// The local Task Scheduler's root folder, where the 1.0 work items are registered.
HRESULT Open_Root(ComRef<ITaskFolder> &folder)
{
    ComRef<ITaskService> service;
    HRESULT result = service_maker(service.Out());
    if (SUCCEEDED(result))
        result = service->Connect(Empty(), Empty(), Empty(), Empty());
    if (SUCCEEDED(result))
        result = service->GetFolder(Bstr(L"\\").Get(), folder.Out());
    return result;
}

// no user given: the one the work item was saved for stays, and no password is stored
HRESULT Register_Update(ITaskFolder *folder, const std::wstring &task_name, ITaskDefinition *definition)
{
    // TASK_UPDATE changes an existing task and does not create one, so a name that is gone ends in
    // an error.
    ComRef<IRegisteredTask> registered;
    return folder->RegisterTaskDefinition(Bstr(task_name).Get(), definition, TASK_UPDATE, Empty(), Empty(),
                                          TASK_LOGON_INTERACTIVE_TOKEN, Empty(), registered.Out());
}

HRESULT Open_Task(const std::wstring &task_name, ComRef<ITaskFolder> &folder, ComRef<IRegisteredTask> &task)
{
    HRESULT result = Open_Root(folder);
    if (SUCCEEDED(result))
        result = folder->GetTask(Bstr(task_name).Get(), task.Out());
    return result;
}
}

void Registered_Task::Set_Service_Maker(Service_Maker maker)
{
    service_maker = maker ? maker : System_Service;
}

bool Registered_Task::Uses_System_Service()
{
    return service_maker == System_Service;
}

HRESULT Registered_Task::Raise_To_Highest(const std::wstring &task_name)
{
    ComRef<ITaskFolder> folder;
    ComRef<IRegisteredTask> task;
    ComRef<ITaskDefinition> definition;
    ComRef<IPrincipal> principal;
    HRESULT result = Open_Task(task_name, folder, task);
    if (SUCCEEDED(result))
        result = task->get_Definition(definition.Out());
    if (SUCCEEDED(result))
        result = definition->get_Principal(principal.Out());
    if (SUCCEEDED(result))
        result = principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST);
    if (SUCCEEDED(result))
        result = Register_Update(folder.Get(), task_name, definition.Get());
    // a run level is not a property a 1.0 task can carry: where it is refused as such,
    // the task is declared a 2.0 one
    if (result == SCHED_E_TASK_NOT_V1_COMPAT) {
        // The same definition object is registered again: it already holds the highest run level,
        // so only the compatibility has to be added.
        ComRef<ITaskSettings> settings;
        result = definition->get_Settings(settings.Out());
        if (SUCCEEDED(result))
            result = settings->put_Compatibility(TASK_COMPATIBILITY_V2);
        if (SUCCEEDED(result))
            result = Register_Update(folder.Get(), task_name, definition.Get());
    }
    return result;
}

void Registered_Task::Delete(const std::wstring &task_name)
{
    ComRef<ITaskFolder> folder;
    if (SUCCEEDED(Open_Root(folder)))
        folder->DeleteTask(Bstr(task_name).Get(), 0);
}

std::wstring Registered_Task::Xml(const std::wstring &task_name)
{
    ComRef<ITaskFolder> folder;
    ComRef<IRegisteredTask> task;
    Bstr xml;
    // The order matters: task is used only once it was opened, and a null string after a
    // successful get_Xml also counts as no definition.
    if (FAILED(Open_Task(task_name, folder, task)) || FAILED(task->get_Xml(xml.Out())) || !xml.Get())
        return std::wstring();
    return std::wstring(xml.Get(), SysStringLen(xml.Get()));
}
