#pragma once
// A stand-in for the Task Scheduler 2.0 service: one root folder that holds one task, whose
// definition has a principal. It writes down what the code under test asks of it; every
// call it does not know answers E_NOTIMPL.

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>
#include <string>
#include <vector>

namespace Task_Service_Stand_In {

// What the calls asked for, in order.
struct Journal {
    bool connected = false;
    std::wstring folder_path;
    std::wstring task_asked;
    ITaskDefinition *handed_definition = nullptr; // by get_Definition; compared only
    std::vector<TASK_RUNLEVEL_TYPE> run_levels; // put_RunLevel, in order
    struct Registration {
        std::wstring path;
        ITaskDefinition *definition;
        LONG flags;
        VARTYPE user_type, password_type, sddl_type;
        TASK_LOGON_TYPE logon;
        TASK_RUNLEVEL_TYPE run_level; // the principal's level when it was registered
    };
    std::vector<Registration> registrations;
    // what the folder answers: the task's name (nothing else is found) and the result of
    // each registration in turn (S_OK once they are used up)
    std::wstring task_name;
    std::vector<HRESULT> registration_results;
};

Journal &The_Journal();
// Resets the journal; the service that Make hands out then holds task_name.
void Reset(const std::wstring &task_name);
// A Registered_Task::Service_Maker
HRESULT Make(ITaskService **service);

} // namespace Task_Service_Stand_In
