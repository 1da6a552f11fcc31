/*
 * Answers reads of a folder's security descriptor from a table of SDDL texts, keyed by normalized
 * path. Entries are set directly or recorded when a folder is created; a path without one goes to
 * the base class.
 */
#include "Stand_In_Protected_Folder.h"

#include <sddl.h>
#include <cwctype>

std::wstring Stand_In_Protected_Folder::Key(const std::wstring &path)
{
    wchar_t full[MAX_PATH * 2] = {};
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    std::wstring key = length > 0 && length < MAX_PATH * 2 ? full : path;
    while (key.size() > 3 && key.back() == L'\\')
        key.pop_back();
    for (wchar_t &c : key)
        c = static_cast<wchar_t>(towupper(c));
    return key;
}

void Stand_In_Protected_Folder::Set_Descriptor(const std::wstring &path, const std::wstring &sddl)
{
    descriptors[Key(path)] = sddl;
}

void Stand_In_Protected_Folder::Set_Path_Descriptors(const std::wstring &file, const std::wstring &file_sddl,
                                                     const std::wstring &folder_sddl, const std::wstring &above_sddl,
                                                     const std::wstring &root_sddl)
{
    Set_Descriptor(file, file_sddl);
    bool holding = true;
    for (size_t slash = file.find_last_of(L'\\'); slash != std::wstring::npos && slash >= 2;
         slash = slash == 2 ? std::wstring::npos : file.find_last_of(L'\\', slash - 1)) {
        if (slash == 2)
            Set_Descriptor(file.substr(0, 3), root_sddl);
        else
            Set_Descriptor(file.substr(0, slash), holding ? folder_sddl : above_sddl);
        holding = false;
    }
}

bool Stand_In_Protected_Folder::Create_With(const std::wstring &path, const wchar_t *sddl)
{
    asked.push_back(sddl);
    bool made = Protected_Folder::Create_With(path, sddl);
    // A non-empty made_as replaces the requested text, so later reads report a descriptor other
    // than the one asked for.
    if (made)
        descriptors[Key(path)] = made_as.empty() ? std::wstring(sddl) : made_as;
    return made;
}

PSECURITY_DESCRIPTOR Stand_In_Protected_Folder::Read_Descriptor(HANDLE folder, const std::wstring &path)
{
    auto known = descriptors.find(Key(path));
    if (known == descriptors.end())
        return Protected_Folder::Read_Descriptor(folder, path);
    // The conversion allocates the descriptor, which the caller must release with LocalFree;
    // malformed SDDL gives null.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(known->second.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return nullptr;
    return descriptor;
}
