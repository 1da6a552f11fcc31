/*
 * Turns the packed end value of a finished job into the words shown to the user. Job_Outcome and
 * Job_Step take the value apart; repairs are then worded by a switch over the step, backups and
 * restores by the first matching row of a constant table. A row gives a text id, a kind of
 * addition and a further text id or 0, so the caller still has to look up the texts and build the
 * addition. Nothing here changes after it is set up, and the functions can be called in any order.
 */
#include "Job_End_Text.h"

#include "AsCore.h"
#include "ARegistry.h"
#include "AsLanguage_Manager.h"
#include "Text_Ids.h"

namespace {
const int Repair_Stopped = Text_Id::The_Repair_Was_Stopped;
const int Repair_Failed = Text_Id::The_Repair_Failed;
const int Automatic_Backup_Failed = Text_Id::The_Automatic_Backup_Could_Not_1827;
// Goes through Filled together with the backups folder, unlike the other repair texts, which are
// returned as they are.
const int Backups_Folder_Unusable = Text_Id::The_Automatic_Backup_Cannot_Be;
const int Free_Space_Advice = Text_Id::Make_Sure_The_Drive_Of;
const int Backups_Entry_Failed = Text_Id::The_Automatic_Backup_Could_Not_1906;

// a step that no row of its job and outcome names
const int Any_Step = -1;

// The backup and restore page's words: the first row of the job, the outcome and the step
// (or Any_Step) holds.
const struct {
    // Rows are tried from the top, so within one job and outcome the rows for a named step must
    // stand above the Any_Step row; a row placed below it would never be reached.
    int job;
    // Compared with the outcome that Of_Backup_Page works out from its aborted flag, not with the
    // raw outcome in the end value.
    int outcome;
    int step;
    // The last number is 0 where the row has no second text id to give, which is also so for some
    // additions, such as File_In_Use.
    Job_End_Text::Words words;
} Backup_Page_Words[] = {
    {ENGINE_OP_BACKUP, JOB_OUTCOME_DONE, Any_Step, {Text_Id::The_Backup_Of_Your_Registry, Job_End_Text::Addition::Closed_Keys, Text_Id::Keys_The_Program_May_Not}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_WARNINGS, Any_Step, {Text_Id::The_Backup_Ended_But_Some, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_STOPPED, Any_Step, {Text_Id::The_Backup_Was_Stopped, Job_End_Text::Addition::None, 0}},
    // the folder is not protected against other users
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED, {Text_Id::The_Backup_Folder_Is_Not, Job_End_Text::Addition::None, 0}},
    // where it was to be, and the way out: another folder
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_BACKUP_FOLDER, {Text_Id::The_Backup_Folder_Could_Not, Job_End_Text::Addition::Folder_Advice, Text_Id::It_Cannot_Be_Made_At}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_BACKUPS_ENTRY, {Text_Id::The_Backup_Could_Not_Be, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE, {Text_Id::The_Backup_Was_Not_Kept, Job_End_Text::Addition::File_In_Use, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, JOB_STEP_HIVE_EXPORT, {Text_Id::The_Backup_Failed_And_Was, Job_End_Text::Addition::Hive_Failures, 0}},
    {ENGINE_OP_BACKUP, JOB_OUTCOME_FAILED, Any_Step, {Text_Id::The_Backup_Failed_No_Hive, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_DONE, Any_Step, {Text_Id::The_Restore_Of_Your_Registry, Job_End_Text::Addition::None, 0}},
    // the classes told first, and what else was left out after them
    {ENGINE_OP_RESTORE, JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_CLASSES, {Text_Id::The_Restore_Ended_But_Keys_1868, Job_End_Text::Addition::Also_Left_Out, Text_Id::Besides_Other_Keys_Values_Or}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_WARNINGS, Any_Step, {Text_Id::The_Restore_Ended_But_Keys_1960, Job_End_Text::Addition::Left_Out, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_STOPPED, Any_Step, {Text_Id::The_Restore_Was_Stopped, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_SOURCE, {Text_Id::The_Backups_Folder_Or_Its, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED, {Text_Id::The_Backups_Folder_Is_No, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CHANGED, {Text_Id::The_Backups_Files_Are_Not, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNVERIFIED, {Text_Id::The_Backup_Cannot_Be_Checked, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNKNOWN, {Text_Id::This_Backup_Has_No_Record, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CLASSES, {Text_Id::The_Classes_That_An_Earlier, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE, {Text_Id::Nothing_Was_Restored_Another_Program, Job_End_Text::Addition::File_In_Use, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNRECORDED, {Text_Id::Nothing_Was_Restored_The_Program, Job_End_Text::Addition::Record_Error, Text_Id::The_Programs_Settings_Key_Is}},
    // the entry leads to another backup's folder
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_OTHER_ENTRY, {Text_Id::Nothing_Was_Restored_This_Entry, Job_End_Text::Addition::None, 0}},
    {ENGINE_OP_RESTORE, JOB_OUTCOME_FAILED, Any_Step, {Text_Id::The_Restore_Failed_A_Hive, Job_End_Text::Addition::None, 0}},
};
} // namespace

// Only a stop is recognised by its outcome; any other end is worded by its step alone, so a repair
// that succeeded would get a failure text too. The folder is used for JOB_STEP_FOLDER_REFUSED
// only.
std::wstring Job_End_Text::Of_Repair(const AsLanguage_Manager *language, LPARAM end, const std::wstring &backups_folder)
{
    // Tested before the step, so a repair stopped during its automatic backup is told as stopped,
    // not as a failed backup.
    if (Job_Outcome(end) == JOB_OUTCOME_STOPPED)
        return AsLanguage_Manager::Text_Of(language, Repair_Stopped);
    switch (Job_Step(end)) {
    case JOB_STEP_FOLDER_REFUSED:
        return AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Backups_Folder_Unusable),
                                          {backups_folder});
    case JOB_STEP_BACKUPS_ENTRY:
        return AsLanguage_Manager::Text_Of(language, Backups_Entry_Failed);
    // The same sentence as for JOB_STEP_AUTOMATIC_BACKUP, followed by a space and the advice on
    // free space.
    case JOB_STEP_BACKUP_NO_ROOM:
        return std::wstring(AsLanguage_Manager::Text_Of(language, Automatic_Backup_Failed)) + L" " +
               AsLanguage_Manager::Text_Of(language, Free_Space_Advice);
    case JOB_STEP_AUTOMATIC_BACKUP:
        // no advice that could mislead: the log holds the system's reason
        return AsLanguage_Manager::Text_Of(language, Automatic_Backup_Failed);
    // Steps outside the automatic backup end here, as does a new step until it gets its own case.
    default:
        return AsLanguage_Manager::Text_Of(language, Repair_Failed);
    }
}

// True when the repair failed at one of the four steps that Of_Repair words as a backup problem; a
// backup step added there belongs here too. A stop at the same step gives false:
// JOB_OUTCOME_STOPPED with JOB_STEP_BACKUP_NO_ROOM is no refusal.
bool Job_End_Text::Backup_Refused_Repair(LPARAM end)
{
    return Job_Outcome(end) == JOB_OUTCOME_FAILED &&
           (Job_Step(end) == JOB_STEP_AUTOMATIC_BACKUP || Job_Step(end) == JOB_STEP_FOLDER_REFUSED ||
            Job_Step(end) == JOB_STEP_BACKUP_NO_ROOM || Job_Step(end) == JOB_STEP_BACKUPS_ENTRY);
}

// The aborted flag outranks the outcome in the end value. An aborted restore that carries
// JOB_OUTCOME_WARNINGS and JOB_STEP_RESTORE_CLASSES is looked up as failed and gets the failed row
// of that step, not the warnings row; a job that was not aborted but carries JOB_OUTCOME_FAILED is
// looked up as done.
Job_End_Text::Words Job_End_Text::Of_Backup_Page(int job, LPARAM end, bool aborted)
{
    // an aborted job that the user did not stop failed; an ended one did its work, or part
    const int outcome = aborted ? (Job_Outcome(end) == JOB_OUTCOME_STOPPED ? JOB_OUTCOME_STOPPED : JOB_OUTCOME_FAILED)
                                : (Job_Outcome(end) == JOB_OUTCOME_WARNINGS ? JOB_OUTCOME_WARNINGS : JOB_OUTCOME_DONE);
    for (const auto &row : Backup_Page_Words)
        if (row.job == job && row.outcome == outcome && (row.step == Any_Step || row.step == Job_Step(end)))
            return row.words;
    // Reached only for a job other than backup or restore, since both have an Any_Step row for
    // each of the four outcomes. Callers must take a text id of 0 as no words.
    return {0, Addition::None, 0};
}

const std::vector<Job_End_Text::Failure_Line> &Job_End_Text::Hive_Failure_Lines()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers share one list.
    static const std::vector<Failure_Line> lines = {{HIVE_FAILURE_NO_FILE, 1950},
                                                    {HIVE_FAILURE_DISK_FULL, 1901},
                                                    {HIVE_FAILURE_NOT_WRITTEN, 1905},
                                                    {HIVE_FAILURE_UNREADABLE, 1951}};
    return lines;
}
