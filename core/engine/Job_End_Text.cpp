#include "Job_End_Text.h"

#include "AsCore.h"
#include "ARegistry.h"
#include "AsLanguage_Manager.h"

namespace {
const int Repair_Stopped = 1828;
const int Repair_Failed = 1829;
const int Automatic_Backup_Failed = 1827;
const int Backups_Folder_Unusable = 2021;
const int Free_Space_Advice = 1883;
const int Backups_Entry_Failed = 1906;

// a step that no row of its job and outcome names
const int Any_Step = -1;

// The backup and restore page's words: the first row of the job, the outcome and the step
// (or Any_Step) holds.
const struct {
    int job;
    int outcome;
    int step;
    Job_End_Text::Words words;
} Backup_Page_Words[] = {
    {ENGINE_OP_BACKUP, JOB_OUTCOME_DONE, Any_Step, {168, Job_End_Text::Addition::Closed_Keys, 1952}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_WARNINGS, Any_Step, {1780, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_STOPPED, Any_Step, {1773, Job_End_Text::Addition::None, 0}},
    // the folder is not protected against other users
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED, {1880, Job_End_Text::Addition::None, 0}},
    // where it was to be, and the way out: another folder
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_BACKUP_FOLDER, {1774, Job_End_Text::Addition::Folder_Advice, 2022}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_BACKUPS_ENTRY, {1775, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE, {1979, Job_End_Text::Addition::File_In_Use, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_HIVE_EXPORT, {1900, Job_End_Text::Addition::Hive_Failures, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, Any_Step, {1776, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_DONE, Any_Step, {169, Job_End_Text::Addition::None, 0}},
    // the classes told first, and what else was left out after them
    {ENGINE_OP_RESTORE, JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_CLASSES, {1868, Job_End_Text::Addition::Also_Left_Out, 2040}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_WARNINGS, Any_Step, {1960, Job_End_Text::Addition::Left_Out, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_STOPPED, Any_Step, {1777, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_SOURCE, {1778, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED, {1882, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CHANGED, {1770, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNVERIFIED, {1771, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNKNOWN, {1867, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CLASSES, {1869, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE, {1978, Job_End_Text::Addition::File_In_Use, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNRECORDED, {1976, Job_End_Text::Addition::Record_Error, 1977}},
    // the entry leads to another backup's folder
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_OTHER_ENTRY, {1981, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, Any_Step, {1779, Job_End_Text::Addition::None, 0}},
};
} // namespace

std::wstring Job_End_Text::Of_Repair(const AsLanguage_Manager *language, LPARAM end, const std::wstring &backups_folder)
{
    if (Job_Outcome(end) == JOB_OUTCOME_STOPPED)
        return AsLanguage_Manager::Text_Of(language, Repair_Stopped);
    switch (Job_Step(end)) {
    case JOB_STEP_FOLDER_REFUSED:
        return AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Backups_Folder_Unusable),
                                          {backups_folder});
    case JOB_STEP_BACKUPS_ENTRY:
        return AsLanguage_Manager::Text_Of(language, Backups_Entry_Failed);
    case JOB_STEP_BACKUP_NO_ROOM:
        return std::wstring(AsLanguage_Manager::Text_Of(language, Automatic_Backup_Failed)) + L" " +
               AsLanguage_Manager::Text_Of(language, Free_Space_Advice);
    case JOB_STEP_AUTOMATIC_BACKUP:
        // no advice that could mislead: the log holds the system's reason
        return AsLanguage_Manager::Text_Of(language, Automatic_Backup_Failed);
    default:
        return AsLanguage_Manager::Text_Of(language, Repair_Failed);
    }
}

bool Job_End_Text::Backup_Refused_Repair(LPARAM end)
{
    return Job_Outcome(end) == JOB_OUTCOME_FAILED &&
           (Job_Step(end) == JOB_STEP_AUTOMATIC_BACKUP || Job_Step(end) == JOB_STEP_FOLDER_REFUSED ||
            Job_Step(end) == JOB_STEP_BACKUP_NO_ROOM || Job_Step(end) == JOB_STEP_BACKUPS_ENTRY);
}

Job_End_Text::Words Job_End_Text::Of_Backup_Page(int job, LPARAM end, bool aborted)
{
    // an aborted job that the user did not stop failed; an ended one did its work, or part
    const int outcome = aborted ? (Job_Outcome(end) == JOB_OUTCOME_STOPPED ? JOB_OUTCOME_STOPPED : JOB_OUTCOME_FAILED)
                                : (Job_Outcome(end) == JOB_OUTCOME_WARNINGS ? JOB_OUTCOME_WARNINGS : JOB_OUTCOME_DONE);
    for (const auto &row : Backup_Page_Words)
        if (row.job == job && row.outcome == outcome && (row.step == Any_Step || row.step == Job_Step(end)))
            return row.words;
    return {0, Addition::None, 0};
}

const std::vector<Job_End_Text::Failure_Line> &Job_End_Text::Hive_Failure_Lines()
{
    static const std::vector<Failure_Line> lines = {{HIVE_FAILURE_NO_FILE, 1950},
                                                    {HIVE_FAILURE_DISK_FULL, 1901},
                                                    {HIVE_FAILURE_NOT_WRITTEN, 1905},
                                                    {HIVE_FAILURE_UNREADABLE, 1951}};
    return lines;
}
