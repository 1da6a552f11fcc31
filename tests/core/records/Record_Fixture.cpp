/*
 * Plants registry keys, values, files and folders for the tests and takes them away again. The
 * plant methods append what they made to lists, and TearDown walks those lists: first it opens up
 * the protected keys, because a key that denies access could not be deleted, then it removes keys,
 * files and folders. Values go through Plant_Key, so their key need not be planted beforehand. An
 * ASSERT in a helper ends that helper only, and the calling test body runs on.
 */
#include "Record_Fixture.h"

#include <objbase.h>
#include <sddl.h>
#include "TestPaths.h"
#include "RegistryFixture.h"

void Record_Fixture::SetUp()
{
    // Clears what a run that broke off may have left. The result is ignored, as normally there is
    // nothing to delete.
    RegDeleteTreeW(HKEY_CURRENT_USER, Scratch_Path());
    Plant_Key(HKEY_CURRENT_USER, Scratch_Path());
    scratch_folder = TestPaths::Make_Scratch_Folder(L"records");
}

void Record_Fixture::TearDown()
{
    for (const auto &key : protected_keys) {
        HKEY opened = nullptr;
        // Asks for WRITE_DAC alone: the owner of a key keeps that right even when the access list
        // denies everything, while a wider request would be refused.
        if (RegOpenKeyExW(key.first, key.second.c_str(), 0, WRITE_DAC, &opened) == ERROR_SUCCESS) {
            PSECURITY_DESCRIPTOR open_up = nullptr;
            if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;KA;;;WD)", SDDL_REVISION_1, &open_up,
                                                                     nullptr)) {
                RegSetKeySecurity(opened, DACL_SECURITY_INFORMATION, open_up);
                LocalFree(open_up);
            }
            RegCloseKey(opened);
        } else {
            RegDeleteKeyW(key.first, key.second.c_str());
        }
    }
    for (auto key = planted_keys.rbegin(); key != planted_keys.rend(); ++key) {
        RegDeleteTreeW(key->first, key->second.c_str());
        // The tree deletion normally takes the key itself too, so this call then finds nothing and
        // its result does not matter.
        RegDeleteKeyW(key->first, key->second.c_str());
    }
    for (const std::wstring &file : planted_files)
        DeleteFileW(file.c_str());
    // Files went first because RemoveDirectoryW takes only empty folders; going backwards removes
    // a nested folder before its parent.
    for (auto folder = planted_folders.rbegin(); folder != planted_folders.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
    if (!scratch_folder.empty())
        TestPaths::Remove_Tree(scratch_folder);
}

std::wstring Record_Fixture::New_Guid()
{
    GUID guid;
    CoCreateGuid(&guid);
    // The text form has 38 characters, so with its terminator it fits into 40.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

void Record_Fixture::Plant_Key(HKEY hive, const std::wstring &path)
{
    // remember the topmost missing key, so removal takes exactly what was made here
    size_t start = 0;
    // Tests one longer prefix per round. For Software\HivekeeperTest\Records with only Software
    // present, the second round records Software\HivekeeperTest. If the whole path exists, nothing
    // is recorded.
    while (true) {
        size_t end = path.find(L'\\', start);
        std::wstring prefix = path.substr(0, end);
        if (!RegistryFixture::Key_Exists(hive, prefix)) {
            planted_keys.emplace_back(hive, prefix);
            break;
        }
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void Record_Fixture::Plant_Text(HKEY hive, const std::wstring &path, const wchar_t *name, const std::wstring &text,
                                DWORD type)
{
    Plant_Key(hive, path);
    // The size is in bytes and counts the terminator: "cbad" gives (4 + 1) * 2 = 10. An empty text
    // still stores two zero bytes, whatever the type.
    ASSERT_EQ(RegSetKeyValueW(hive, path.c_str(), name, type, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void Record_Fixture::Plant_Dword(HKEY hive, const std::wstring &path, const wchar_t *name, DWORD value)
{
    Plant_Key(hive, path);
    ASSERT_EQ(RegSetKeyValueW(hive, path.c_str(), name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
}

void Record_Fixture::Protect_Key(HKEY hive, const std::wstring &path, const wchar_t *sddl)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(hive, path.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    LONG set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    RegCloseKey(key);
    // Recorded before the result is asserted, since a failing ASSERT returns at once; the
    // descriptor and the key handle are released by then too.
    protected_keys.emplace_back(hive, path);
    ASSERT_EQ(set, ERROR_SUCCESS);
}

void Record_Fixture::Plant_File(const std::wstring &path)
{
    // Checked first so that TearDown cannot delete a file the test did not make.
    ASSERT_FALSE(TestPaths::Exists(path)) << "fixture file exists already";
    ASSERT_TRUE(TestPaths::Write_File(path, "fixture"));
    planted_files.push_back(path);
}

void Record_Fixture::Plant_Folder(const std::wstring &path)
{
    ASSERT_FALSE(TestPaths::Exists(path)) << "fixture folder exists already";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    planted_folders.push_back(path);
}

std::wstring Record_Fixture::Read_Text(HKEY hive, const std::wstring &path, const wchar_t *name)
{
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    // Expandable text comes back with its %names% as stored. Another value type, or text too long
    // for the buffer, also reads as "<missing>".
    if (RegGetValueW(hive, path.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return L"<missing>";
    return buffer;
}

std::wstring Record_Fixture::Windows_Folder()
{
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return folder;
}
