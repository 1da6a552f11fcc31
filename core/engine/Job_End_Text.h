#pragma once
// What the user reads when a repair ended without doing its work: the reason the engine
// gave in the job's end and, where there is one, what the user can do about it.

#include <windows.h>
#include <string>

class AsLanguage_Manager;

class Job_End_Text {
public:
    // The text for the end (WM_ENGINE_JOB_ABORTED's lparam) of a clean job; a refused
    // Backups folder is named by its path.
    static std::wstring Of_Repair(const AsLanguage_Manager *language, LPARAM end, const std::wstring &backups_folder);
    // Whether that end repaired nothing because its automatic backup was not made.
    static bool Backup_Refused_Repair(LPARAM end);
};
