#include "Job_End_Text.h"

#include "AsCore.h"
#include "AsLanguage_Manager.h"

namespace {
const int Repair_Stopped = 1828;
const int Repair_Failed = 1829;
const int Automatic_Backup_Failed = 1827;
const int Backups_Folder_Unusable = 2021;
const int Free_Space_Advice = 1883;
const int Backups_Entry_Failed = 1906;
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
