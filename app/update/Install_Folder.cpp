#include "Install_Folder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include "ProcessImage.h"
#include "UpdatePackage.h"

namespace Install_Folder {
namespace {
std::wstring Without_Trailing_Slashes(std::wstring path)
{
    // "C:\" keeps its slash: without it, it would name the current folder of drive C
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

std::wstring Parent_Of(const std::wstring &folder)
{
    const size_t slash = folder.find_last_of(L"\\/");
    // a root has no parent
    if (slash == std::wstring::npos || slash < 2 || slash + 1 == folder.size())
        return std::wstring();
    return Without_Trailing_Slashes(folder.substr(0, slash + 1));
}

std::wstring Security_Of(const std::wstring &path)
{
    if (path.empty())
        return std::wstring();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t *text = nullptr;
    std::wstring sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        sddl = text;
    LocalFree(text);
    LocalFree(descriptor);
    return sddl;
}

bool Link_Or_Missing(const std::wstring &folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    // a link anywhere on the way leads elsewhere than the path says
    for (std::wstring path = folder; !path.empty(); path = Parent_Of(path)) {
        const DWORD on_the_way = GetFileAttributesW(path.c_str());
        if (on_the_way != INVALID_FILE_ATTRIBUTES && (on_the_way & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    return false;
}

bool Is_Trusted_Writer(PSID sid)
{
    static const wchar_t *const trusted[] = {
        L"S-1-5-18",     // SYSTEM
        L"S-1-5-32-544", // Administrators
        L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", // TrustedInstaller
    };
    for (const wchar_t *text : trusted) {
        PSID known = nullptr;
        if (!ConvertStringSidToSidW(text, &known))
            continue;
        const bool same = EqualSid(sid, known) != FALSE;
        LocalFree(known);
        if (same)
            return true;
    }
    return false;
}
}

bool Has_Unsafe_Characters(const std::wstring &text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == L'"' || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return true;
    return false;
}

namespace {
bool Grants_Users(const std::wstring &sddl, ACCESS_MASK rights)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return true;
    bool writable = false;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    // the owner may always rewrite the DACL
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !Is_Trusted_Writer(owner))
        writable = true;
    else if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
        writable = true; // no DACL lets everybody in
    for (DWORD i = 0; !writable && i < dacl->AceCount; ++i) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void **>(&header)))
            continue;
        // one that only passes to what is made inside later does not guard this folder
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        ACCESS_ALLOWED_ACE *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        if ((ace->Mask & rights) && !Is_Trusted_Writer(&ace->SidStart))
            writable = true;
    }
    LocalFree(descriptor);
    return writable;
}
}

bool Is_Writable_By_Users(const std::wstring &sddl)
{
    return Grants_Users(sddl, FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD | DELETE |
                                  WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED);
}

bool Can_Users_Remove_Entries(const std::wstring &sddl)
{
    // adding files beside the folder is harmless; taking the folder away is not
    return Grants_Users(sddl, FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED);
}

Facts Read(const std::wstring &folder)
{
    Facts facts;
    const std::wstring image = ProcessImage::Own();
    const size_t slash = image.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        facts.own_folder = image.substr(0, slash);
    Find_Installed_Location(facts.registered_location);
    const std::wstring plain = Without_Trailing_Slashes(folder);
    facts.link_or_missing = Link_Or_Missing(plain);
    facts.security = Security_Of(plain);
    const std::wstring parent = Parent_Of(plain);
    if (!parent.empty()) {
        facts.parent_security = Security_Of(parent);
        // unreadable counts as open to all, as an unparsable text does
        if (facts.parent_security.empty())
            facts.parent_security = L"?";
    }
    return facts;
}

std::wstring Check(const std::wstring &folder, const Facts &facts, int &why)
{
    const std::wstring plain = Without_Trailing_Slashes(folder);
    if (plain.empty())
        why = 1816;
    else if (Has_Unsafe_Characters(plain))
        why = 1817;
    else if (!ProcessImage::Same_Path(plain, Without_Trailing_Slashes(facts.own_folder)))
        why = 1818;
    else if (facts.registered_location.empty() ||
             !ProcessImage::Same_Path(plain, Without_Trailing_Slashes(facts.registered_location)))
        why = 1819;
    else if (facts.link_or_missing)
        why = 1820;
    else if (Is_Writable_By_Users(facts.security) ||
             (!facts.parent_security.empty() && Can_Users_Remove_Entries(facts.parent_security)))
        why = 1821;
    else
        return plain;
    return std::wstring();
}
}
