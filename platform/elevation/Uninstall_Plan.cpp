/*
 * Builds the plan in narrowing steps: resolve the command, require a machine-wide entry, check its
 * key, then hold the files it runs. The first step that fails returns the plan as it stands, not
 * elevated.
 */
#include "Uninstall_Plan.h"

#include "Admin_Written_Key.h"
#include "Protected_Folder.h"
#include "Uninstall_Command.h"

Uninstall_Plan Uninstall_Plan::Of(const std::wstring &command, bool machine_wide, HKEY root, const std::wstring &key,
                                  REGSAM view, Protected_Folder &lists)
{
    Uninstall_Plan plan;
    plan.found = Uninstall_Command::Resolve(command, plan.program, plan.arguments);
    if (!plan.found || !machine_wide)
        return plan;
    if (!Admin_Written_Key::Check(root, key, view, plan.why)) {
        plan.held_back = KEY_OTHERS_WRITE;
        return plan;
    }
    Uninstall_Command::Hold_Admin_Written(lists, plan.program, plan.arguments, plan.held_program, plan.held_files,
                                          plan.why);
    // The held handle itself is the answer, so a plan never says elevated without the program
    // being held.
    plan.elevated = static_cast<bool>(plan.held_program);
    plan.held_back = plan.elevated ? NOT_HELD_BACK : PROGRAM_OTHERS_WRITE;
    return plan;
}
