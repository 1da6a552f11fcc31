#include "CListDigests.h"

#include "CProgramLog.h"
#include "Folder_Path.h"
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"

#include <windows.h>
#include <cstring>

namespace {

const REGSAM View = KEY_WOW64_64KEY;

void Log(const std::wstring &text)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(L"CListCtrl::Save", text.c_str());
}

} // namespace

std::wstring CListDigests::Key_Path()
{
    return Product_Settings::Subkey_Path(Product_Settings::List_Digests);
}

std::wstring CListDigests::Name_Of(const std::wstring &path)
{
    std::wstring full = Folder_Path::Plain_Path(Folder_Path::Literal_Path(path));
    if (full.empty())
        full = path;
    CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
    File_Digest::Digest digest{};
    if (full.empty() || !File_Digest::Sha256_Of_Text(full, digest))
        return std::wstring();
    return File_Digest::Hex(digest);
}

bool CListDigests::Record(const std::wstring &path, const File_Digest::Digest &digest)
{
    const std::wstring name = Name_Of(path);
    Registry_Key key;
    if (name.empty() ||
        Registry_Without_Links::Create(HKEY_LOCAL_MACHINE, Key_Path(), KEY_SET_VALUE | KEY_QUERY_VALUE | View, key) !=
            ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.Get(), name.c_str(), 0, REG_BINARY, digest.data(), static_cast<DWORD>(digest.size())) ==
               ERROR_SUCCESS &&
           RegFlushKey(key.Get()) == ERROR_SUCCESS;
}

bool CListDigests::Is_Recorded(const std::wstring &path, const File_Digest::Digest &digest)
{
    const std::wstring name = Name_Of(path);
    Registry_Key key;
    if (name.empty() ||
        Registry_Without_Links::Open(HKEY_LOCAL_MACHINE, Key_Path(), KEY_QUERY_VALUE | View, key) != ERROR_SUCCESS)
        return false;
    File_Digest::Digest stored{};
    DWORD type = REG_NONE, size = static_cast<DWORD>(stored.size());
    return RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, stored.data(), &size) == ERROR_SUCCESS &&
           type == REG_BINARY && size == stored.size() && std::memcmp(stored.data(), digest.data(), size) == 0;
}

void CListDigests::Forget(const std::wstring &path)
{
    const std::wstring name = Name_Of(path);
    Registry_Key key;
    if (!name.empty() &&
        Registry_Without_Links::Open(HKEY_LOCAL_MACHINE, Key_Path(), KEY_SET_VALUE | View, key) == ERROR_SUCCESS)
        RegDeleteValueW(key.Get(), name.c_str());
}

bool CListDigests::Save(const std::wstring &path, const std::list<std::wstring> &column0,
                        const std::list<std::wstring> &column1)
{
    const bool empty = column0.empty() && column1.empty();
    File_Digest::Digest digest{};
    if (!CListFile::Save(path, column0, column1, empty ? nullptr : &digest))
        return false;
    if (empty)
        Forget(path);
    else if (!Record(path, digest))
        Log(L"the digest of the list could not be recorded, so it is not read at the next start: " + path);
    return true;
}

CListFile::Loaded CListDigests::Load(const std::wstring &path, std::list<std::wstring> &column0,
                                     std::list<std::wstring> &column1, std::wstring *new_copy)
{
    return CListFile::Load(path, column0, column1, new_copy,
                           [&path](const File_Digest::Digest &digest) { return Is_Recorded(path, digest); });
}
