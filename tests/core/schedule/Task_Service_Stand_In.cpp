/*
 * Answers Task Scheduler COM calls in memory, so that a test can see what was asked and choose
 * what comes back. Make hands out a service; after Connect its GetFolder gives a new folder, which
 * owns one task, which owns a definition, which owns a principal. Calls along this chain write
 * into one shared journal, and the folder takes its answers from the same journal: the task's name
 * and the queued registration results. Call Reset first, then fill registration_results through
 * The_Journal if a registration should fail.
 */
#include "Task_Service_Stand_In.h"

namespace Task_Service_Stand_In {
namespace {

Journal journal;

// A null BSTR counts as an empty string in COM, so it gives an empty text. The length comes from
// SysStringLen and not from a search for the NUL, so a text with a NUL inside is kept whole.
std::wstring Text(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// IUnknown and IDispatch of one interface; the object frees itself with its last reference.
template <class Interface>
class Object : public Interface {
public:
    explicit Object(REFIID iid) : iid(iid) {}
    virtual ~Object() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID asked, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(asked, IID_IUnknown) || IsEqualIID(asked, IID_IDispatch) || IsEqualIID(asked, iid)) {
            *out = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count goes into a local, since the member is gone after delete this. The virtual
        // destructor lets Definition, Task and Folder release what they own.
        LONG left = InterlockedDecrement(&references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

private:
    IID iid;
    // Starts at 1 for the code that calls new. GetFolder and Make pass that reference on to the
    // caller, whereas an owner such as Folder keeps it until its destructor.
    LONG references = 1;
};

// Lends out an object that its owner keeps: a fresh task goes from 1 reference to 2 and is back at
// 1 after the caller's Release. Callers name T, since the class pointer and the interface pointer
// would deduce different types.
template <class T>
HRESULT Hand_Out(T *object, T **out)
{
    if (!out)
        return E_POINTER;
    object->AddRef();
    *out = object;
    return S_OK;
}

class Principal : public Object<IPrincipal> {
public:
    Principal() : Object(IID_IPrincipal) {}
    TASK_RUNLEVEL_TYPE level = TASK_RUNLEVEL_LUA;
    HRESULT STDMETHODCALLTYPE get_Id(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Id(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DisplayName(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_DisplayName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UserId(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_UserId(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LogonType(TASK_LOGON_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_LogonType(TASK_LOGON_TYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GroupId(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GroupId(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RunLevel(TASK_RUNLEVEL_TYPE *out) override
    {
        if (!out)
            return E_POINTER;
        *out = level;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_RunLevel(TASK_RUNLEVEL_TYPE value) override
    {
        // Each call is kept, even one that repeats the present level; level holds just the last
        // value, which RegisterTaskDefinition copies.
        journal.run_levels.push_back(value);
        level = value;
        return S_OK;
    }
};

class Definition : public Object<ITaskDefinition> {
public:
    Definition() : Object(IID_ITaskDefinition), principal(new Principal) {}
    ~Definition() override { principal->Release(); }
    Principal *principal;
    HRESULT STDMETHODCALLTYPE get_RegistrationInfo(IRegistrationInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegistrationInfo(IRegistrationInfo *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Triggers(ITriggerCollection **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Triggers(ITriggerCollection *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Settings(ITaskSettings **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Settings(ITaskSettings *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Data(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Data(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Principal(IPrincipal **out) override
    {
        return Hand_Out<IPrincipal>(principal, out);
    }
    HRESULT STDMETHODCALLTYPE put_Principal(IPrincipal *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Actions(IActionCollection **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Actions(IActionCollection *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_XmlText(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }
};

class Task : public Object<IRegisteredTask> {
public:
    Task() : Object(IID_IRegisteredTask), definition(new Definition) {}
    ~Task() override { definition->Release(); }
    Definition *definition;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_State(TASK_STATE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Run(VARIANT, IRunningTask **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunEx(VARIANT, LONG, LONG, BSTR, IRunningTask **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInstances(LONG, IRunningTaskCollection **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LastRunTime(DATE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LastTaskResult(LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NumberOfMissedRuns(LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NextRunTime(DATE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Definition(ITaskDefinition **out) override
    {
        // Noted before out is checked, and without a reference, so the pointer may outlive the
        // object and serves for comparing with Registration::definition.
        journal.handed_definition = definition;
        return Hand_Out<ITaskDefinition>(definition, out);
    }
    HRESULT STDMETHODCALLTYPE get_Xml(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRunTimes(const LPSYSTEMTIME, const LPSYSTEMTIME, DWORD *, LPSYSTEMTIME *) override
    {
        return E_NOTIMPL;
    }
};

class Folder : public Object<ITaskFolder> {
public:
    Folder() : Object(IID_ITaskFolder), task(new Task) {}
    ~Folder() override { task->Release(); }
    Task *task;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR, ITaskFolder **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFolders(LONG, ITaskFolderCollection **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateFolder(BSTR, VARIANT, ITaskFolder **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteFolder(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTask(BSTR path, IRegisteredTask **out) override
    {
        // Noted before the comparison, so a test sees a wrong name too. The comparison is exact,
        // letter case included: with task_name "Backup", asking for "backup" gives
        // ERROR_FILE_NOT_FOUND.
        journal.task_asked = Text(path);
        if (journal.task_asked != journal.task_name)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return Hand_Out<IRegisteredTask>(task, out);
    }
    HRESULT STDMETHODCALLTYPE GetTasks(LONG, IRegisteredTaskCollection **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTask(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterTask(BSTR, BSTR, LONG, VARIANT, VARIANT, TASK_LOGON_TYPE, VARIANT,
                                           IRegisteredTask **) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RegisterTaskDefinition(BSTR path, ITaskDefinition *definition, LONG flags, VARIANT user,
                                                     VARIANT password, TASK_LOGON_TYPE logon, VARIANT sddl,
                                                     IRegisteredTask **out) override
    {
        // Noted before the result is chosen, so failed attempts are in the journal as well. The
        // level is read from this folder's own task, not from the definition passed in; the two
        // agree when the caller registers the definition it got from this folder. Of the variants
        // just the type is kept.
        journal.registrations.push_back({Text(path), definition, flags, user.vt, password.vt, sddl.vt, logon,
                                         task->definition->principal->level});
        HRESULT result = S_OK;
        // Results are taken from the front, one per call. With {E_ACCESSDENIED, S_OK} queued, the
        // first call fails, the second succeeds, and a third finds the queue empty and keeps S_OK.
        if (!journal.registration_results.empty()) {
            result = journal.registration_results.front();
            journal.registration_results.erase(journal.registration_results.begin());
        }
        // A null out is allowed: the registration still counts and nothing is handed out. On a
        // failing result out is left as it was.
        if (SUCCEEDED(result) && out)
            Hand_Out<IRegisteredTask>(task, out);
        return result;
    }
    HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }
};

class Service : public Object<ITaskService> {
public:
    Service() : Object(IID_ITaskService) {}
    // Each successful call builds a new folder with its own task, definition and principal, so a
    // level set through one folder does not show in a registration through another.
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR path, ITaskFolder **out) override
    {
        // Without an earlier Connect the call fails and folder_path stays as it was, so a test
        // notices a forgotten Connect.
        if (!journal.connected)
            return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
        journal.folder_path = Text(path);
        if (!out)
            return E_POINTER;
        *out = new Folder;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRunningTasks(LONG, IRunningTaskCollection **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NewTask(DWORD, ITaskDefinition **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Connect(VARIANT, VARIANT, VARIANT, VARIANT) override
    {
        // The four arguments are ignored. The flag lives in the journal and not in the service, so
        // it holds for other services too until the next Reset.
        journal.connected = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Connected(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TargetServer(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ConnectedUser(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ConnectedDomain(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HighestVersion(DWORD *) override { return E_NOTIMPL; }
};
} // namespace

Journal &The_Journal()
{
    return journal;
}

void Reset(const std::wstring &task_name)
{
    // Assigning in place keeps references from The_Journal good. It also clears connected, so a
    // service made earlier has to Connect again, and drops results still queued.
    journal = Journal();
    journal.task_name = task_name;
}

HRESULT Make(ITaskService **service)
{
    if (!service)
        return E_POINTER;
    *service = new Service;
    return S_OK;
}

} // namespace Task_Service_Stand_In
