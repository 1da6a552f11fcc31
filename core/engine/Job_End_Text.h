#pragma once
// What the user reads when a job ended: for a repair that did not do its work, the reason
// the engine gave in the job's end and, where there is one, what the user can do about it;
// for a backup or a restore, its words by the job's outcome and step.

#include <windows.h>
#include <string>
#include <vector>

class AsLanguage_Manager;

class Job_End_Text {
public:
    // The text for the end (WM_ENGINE_JOB_ABORTED's lparam) of a clean job; a refused
    // Backups folder is named by its path.
    static std::wstring Of_Repair(const AsLanguage_Manager *language, LPARAM end, const std::wstring &backups_folder);
    // Whether that end repaired nothing because its automatic backup was not made.
    static bool Backup_Refused_Repair(LPARAM end);

    // What the page adds to a backup or restore's text from what the engine knows of the job.
    enum class Addition {
        None,
        Folder_Advice, // " " and the added text, with the refused folder and the Browse button's word
        File_In_Use,   // the text filled with the held file's name and the system's words
        Hive_Failures, // a line a failure reason, with the hives that failed for it
        Record_Error,  // the text filled with why the under-way record was not written (the added
                       // text when its key was a link, else the system's words)
        Left_Out,      // the text filled with how much the restore left out
        Also_Left_Out, // " " and the added text filled with that count, when it is not 0
        Closed_Keys    // a line of the added text with the keys written by name alone, when there are some
    };
    struct Words {
        int text;
        Addition addition;
        int added_text; // the text id the addition uses, 0 for none
    };
    // The words of a backup or restore job's end (the lparam of WM_ENGINE_JOB_DONE, or of
    // WM_ENGINE_JOB_ABORTED when aborted).
    static Words Of_Backup_Page(int job, LPARAM end, bool aborted);
    // The hive failures (ARegistry_Hive_Failure) with their lines, which name the hives by
    // %s, in the order they are told.
    struct Failure_Line {
        int failure;
        int text;
    };
    static const std::vector<Failure_Line> &Hive_Failure_Lines();
};
