/*
 * Ties each saved list file to a SHA-256 digest in the machine's settings, so that a list is
 * loaded only while its bytes are those last recorded. Save lets CListFile write the file and then
 * records the digest it hands back; Load passes Is_Recorded to CListFile as the test the file must
 * pass before it is parsed. Record, Is_Recorded and Forget find the value through Name_Of, so a
 * change to that method orphans the existing records.
 */
#include "CListDigests.h"

#include "CProgramLog.h"
#include "Folder_Path.h"
#include "Product_Settings.h"

#include <windows.h>

namespace {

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
    // Upper case makes spellings that differ only in case share one record.
    CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
    File_Digest::Digest digest{};
    // An empty name stands for failure, and the callers stop on it: in the registry it would mean
    // the key's default value.
    if (full.empty() || !File_Digest::Sha256_Of_Text(full, digest))
        return std::wstring();
    return File_Digest::Hex(digest);
}

bool CListDigests::Record(const std::wstring &path, const File_Digest::Digest &digest)
{
    const std::wstring name = Name_Of(path);
    return !name.empty() && Product_Settings::Write_Machine_Binary(Product_Settings::List_Digests, name, digest.data(),
                                                                   static_cast<DWORD>(digest.size())) == ERROR_SUCCESS;
}

bool CListDigests::Is_Recorded(const std::wstring &path, const File_Digest::Digest &digest)
{
    const std::wstring name = Name_Of(path);
    File_Digest::Digest stored{};
    return !name.empty() &&
           Product_Settings::Read_Machine_Binary(Product_Settings::List_Digests, name, stored.data(),
                                                 static_cast<DWORD>(stored.size())) &&
           stored == digest;
}

void CListDigests::Forget(const std::wstring &path)
{
    const std::wstring name = Name_Of(path);
    if (!name.empty())
        Product_Settings::Delete_Machine_Value(Product_Settings::List_Digests, name);
}

bool CListDigests::Save(const std::wstring &path, const std::list<std::wstring> &column0,
                        const std::list<std::wstring> &column1)
{
    const bool empty = column0.empty() && column1.empty();
    File_Digest::Digest digest{};
    // A null digest spares the hashing when both columns are empty, since the file is then
    // removed. After a failed save the earlier record is left alone.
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
    // The test runs during this call only, so holding path by reference is enough.
    return CListFile::Load(path, column0, column1, new_copy,
                           [&path](const File_Digest::Digest &digest) { return Is_Recorded(path, digest); });
}
