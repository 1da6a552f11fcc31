#include "Private_Temp_Folder.h"

#include "Checked_Removal.h"

#include <windows.h>
#include <bcrypt.h>
#include <sddl.h>
#include <cwchar>

bool Make_Protected_Folder(std::wstring &folder)
{
    wchar_t windows[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    // only SYSTEM and the Administrators, nothing inherited from a folder users may write
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Protected_Folder_Dacl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    bool made = false;
    // a fresh folder every time: one a user made in advance under a name we would use is
    // never taken, whatever it holds
    for (int attempt = 0; attempt < 8 && !made; ++attempt) {
        unsigned char random[16] = {};
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            break;
        wchar_t name[40] = {};
        for (int i = 0; i < 16; ++i)
            swprintf(name + i * 2, 3, L"%02X", random[i]);
        folder = std::wstring(windows) + L"\\Temp\\HKUP" + name;
        made = CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
        if (!made && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    LocalFree(descriptor);
    if (!made)
        folder.clear();
    return made;
}

bool Remove_Protected_Folder(const std::wstring &folder)
{
    if (folder.empty())
        return true;
    bool all = true;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            bool removed;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
                if (attributes & FILE_ATTRIBUTE_READONLY)
                    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
                removed = Remove_Protected_Folder(path);
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                removed = RemoveDirectoryW(path.c_str()) != FALSE; // the link itself
            } else {
                // through a handle on the entry itself: a delete by name can reach what a file
                // link leads to (Wine's does), and so can clearing its attributes by name
                removed = Checked_Removal::Remove(path, link ? Checked_Removal::Kind::Link : Checked_Removal::Kind::File,
                                                  true) == Checked_Removal::Outcome::Removed;
            }
            all = all && removed;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(folder.c_str()) != FALSE && all;
}
