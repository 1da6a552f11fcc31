#pragma once
// The program's work item as the Task Scheduler 2.0 interfaces see it in the root folder.
// A 1.0 work item runs with the user's filtered token, from which Windows will not start a
// program that asks for administrator rights, so its run level is raised here.

#include <windows.h>
#include <string>

struct ITaskService;

class Registered_Task {
public:
    // Makes the task service that every call below opens (not yet connected); null gives
    // back the system's own. For tests, which hand in a stand-in.
    using Service_Maker = HRESULT (*)(ITaskService **service);
    static void Set_Service_Maker(Service_Maker maker);

    // Sets the task's principal to TASK_RUNLEVEL_HIGHEST and registers the definition
    // again as an update with the interactive token. Needs COM started.
    static HRESULT Raise_To_Highest(const std::wstring &task_name);
    // whether the system's task service is asked, not a test's stand-in
    static bool Uses_System_Service();
    // Removes the task where the 1.0 interfaces no longer see it; failures are ignored.
    static void Delete(const std::wstring &task_name);
    // The task's definition as the Task Scheduler holds it; empty when it has none.
    static std::wstring Xml(const std::wstring &task_name);
};
