#include "Admin_Written_Key.h"

#include <vector>
#include "Protected_Folder.h"
#include "Registry_Key.h"

namespace {
// the key's owner and access list as it is reached (a link is judged by its target, whose
// values are the ones read through it)
bool Level_Is_Admin_Written(HKEY root, const std::wstring &level, REGSAM view, std::wstring &why)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, level.c_str(), 0, READ_CONTROL | view, key.Receive()) != ERROR_SUCCESS) {
        why = level + L" cannot be opened to read its security";
        return false;
    }
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    std::vector<BYTE> descriptor;
    LONG result = RegGetKeySecurity(key.Get(), wanted, nullptr, &size);
    if (result == ERROR_INSUFFICIENT_BUFFER && size > 0) {
        descriptor.resize(size);
        result = RegGetKeySecurity(key.Get(), wanted, descriptor.data(), &size);
    }
    if (result != ERROR_SUCCESS || descriptor.empty()) {
        why = level + L" has a security that cannot be read";
        return false;
    }
    std::wstring reason;
    if (Protected_Folder::Is_Admin_Written(descriptor.data(), Protected_Folder::Place::Key, reason))
        return true;
    why = level + L" " + reason;
    return false;
}
}

bool Admin_Written_Key::Check(HKEY root, const std::wstring &path, REGSAM view, std::wstring &why)
{
    // each level from the top: whoever may write one may put another key in the place of
    // the one below it
    for (size_t end = path.find(L'\\');; end = path.find(L'\\', end + 1)) {
        const std::wstring level = path.substr(0, end);
        if (level.empty() || level.back() == L'\\') {
            why = L"the key's path " + path + L" has an empty level";
            return false;
        }
        if (!Level_Is_Admin_Written(root, level, view, why))
            return false;
        if (end == std::wstring::npos)
            return true;
    }
}
