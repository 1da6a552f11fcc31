#pragma once
// Registry and file fixtures for the problem record tests: every key or file planted
// through a fixture is removed again when the fixture ends, and nothing else is.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class Record_Fixture : public ::testing::Test {
protected:
    // HKCU\Software\HivekeeperTest\Records, created and removed around each test
    static const wchar_t *Scratch_Path() { return L"Software\\HivekeeperTest\\Records"; }

    void SetUp() override;
    void TearDown() override;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", new each call
    static std::wstring New_Guid();

    // Creates the key (and its parents); the topmost key that did not exist yet is
    // removed at the end. Fails the test when the key cannot be made.
    void Plant_Key(HKEY hive, const std::wstring &path);
    void Plant_Text(HKEY hive, const std::wstring &path, const wchar_t *name, const std::wstring &text,
                    DWORD type = REG_SZ);
    void Plant_Dword(HKEY hive, const std::wstring &path, const wchar_t *name, DWORD value);
    // Sets a security descriptor (SDDL) on a planted key; it is opened up again before removal.
    void Protect_Key(HKEY hive, const std::wstring &path, const wchar_t *sddl);
    // Creates a file or folder; removed at the end.
    void Plant_File(const std::wstring &path);
    void Plant_Folder(const std::wstring &path);

    static std::wstring Read_Text(HKEY hive, const std::wstring &path, const wchar_t *name);
    static std::wstring Windows_Folder();
    // a folder below the prefix's temp folder, made fresh for the test
    std::wstring Scratch_Folder() const { return scratch_folder; }

private:
    std::vector<std::pair<HKEY, std::wstring>> planted_keys;
    std::vector<std::pair<HKEY, std::wstring>> protected_keys;
    std::vector<std::wstring> planted_files;
    std::vector<std::wstring> planted_folders;
    std::wstring scratch_folder;
};
