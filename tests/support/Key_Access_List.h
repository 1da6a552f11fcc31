/*
 * Swaps a registry key's DACL for one given as SDDL, and writes the saved one back through the
 * same open handle on destruction.
 */
#pragma once
// A registry key's access list for a while (Wine enforces it when a key is opened), the one
// it had put back when this goes.

#include <windows.h>
#include <sddl.h>
#include <string>
#include <vector>

class Key_Access_List {
public:
    Key_Access_List(HKEY root, const std::wstring &path, const wchar_t *sddl)
    {
        // The handle keeps the WRITE_DAC right granted here, so the old list can go back even when
        // the new one denies access.
        if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &key) != ERROR_SUCCESS) {
            key = nullptr;
            return;
        }
        DWORD size = 0;
        // Without a buffer this call only stores the needed byte count in size, which then sizes
        // the buffer for the real read.
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
        before.resize(size);
        if (size == 0 || RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, before.data(), &size) != ERROR_SUCCESS)
            before.clear();
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        set = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
        LocalFree(descriptor);
    }
    ~Key_Access_List()
    {
        if (!key)
            return;
        if (!before.empty())
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, before.data());
        RegCloseKey(key);
    }
    Key_Access_List(const Key_Access_List &) = delete;
    Key_Access_List &operator=(const Key_Access_List &) = delete;

    bool set = false;

private:
    HKEY key = nullptr;
    std::vector<BYTE> before;
};
