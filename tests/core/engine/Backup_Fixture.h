#pragma once
// An engine bound to a message-only window whose application-data folder is a scratch
// folder; every Backups entry that appears while a test runs is removed afterwards.

#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "AsCore.h"
#include "Engine_Message_Log.h"
#include "Planted_Backup.h"
#include "Planted_Registry.h"
#include "Stand_In_Protected_Folder.h"
#include "TestPaths.h"

class Backup_Fixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::wstring Backups_Key();
    static std::set<std::wstring> Entry_Names();
    // the records of backup files in HKLM
    static std::set<std::wstring> Digest_Names();
    static bool Read_Entry(const std::wstring &name, std::wstring &path, DWORD &date, DWORD &params);
    // the name of the entry whose "Path" is folder; empty when there is none
    static std::wstring Entry_Of(const std::wstring &folder);
    // This test program started again for its one (disabled) test named, with the environment
    // variables given, and ended as a kill would once cut answers true; false when it could
    // not start or ended by itself first.
    static bool Run_Child_Until(const std::wstring &test,
                                std::initializer_list<std::pair<const wchar_t *, std::wstring>> environment,
                                const std::function<bool()> &cut, DWORD bound_ms);
    // a folder below the engine's Backups folder
    std::wstring Backup_Folder(const std::wstring &name) const;
    // The backups listed so far, as if there at the first start of this version: those
    // without a record of their files may then be restored once confirmed. The list as it
    // was comes back after the test.
    void List_As_Earlier();

    Planted_Registry planted;
    Engine_Message_Log log;
    AsCore *engine = nullptr;
    std::wstring app_data;
    std::set<std::wstring> entries_before;
    std::set<std::wstring> digests_before;
    bool earlier_present = false;
    std::vector<std::pair<std::wstring, std::wstring>> earlier_before;
    // the access lists as Windows keeps them, for the tests of that rule alone
    // (engine->Set_Protected_Folder(&folders)); every other test takes the system's own guard
    Stand_In_Protected_Folder folders;
};
