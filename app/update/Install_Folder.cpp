/*
 * Gathers what the system knows about an install folder and then judges it, so that an update goes
 * only where the rules allow. Read collects the facts and Check applies the rules to them in
 * order. Facts does not hold the path it describes, so both must be given the same folder. Both
 * strip trailing slashes first, so that comparing paths and finding the parent work on the same
 * form. A descriptor that cannot be read leads to a refusal, not to a skipped rule.
 */
#include "Install_Folder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include "ProcessImage.h"
#include "Protected_Folder.h"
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

// Cuts after the last slash and then strips it, so "C:\Apps\Sub" gives "C:\Apps" and "C:\Apps"
// gives "C:\". The folder must come without a trailing slash, or it is taken for a root. Loops
// over it end because each parent is shorter.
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
    // The system allocates both buffers for the caller to free. After a failed conversion text is
    // still null, which LocalFree accepts.
    LocalFree(text);
    LocalFree(descriptor);
    return sddl;
}

bool Link_Or_Missing(const std::wstring &folder)
{
    // A link to a folder has the directory attribute too, so it passes here and is caught in the
    // first turn of the loop, which starts at the folder itself.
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
}

bool Has_Unsafe_Characters(const std::wstring &text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == L'"' || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return true;
    return false;
}

namespace {
// the one rule of what only administrators write, on the descriptor the text gives
bool Grants_Users(const std::wstring &sddl, Protected_Folder::Place place)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return true;
    std::wstring why;
    const bool admin_written = Protected_Folder::Is_Admin_Written(descriptor, place, why);
    LocalFree(descriptor);
    return !admin_written;
}
}

bool Is_Writable_By_Users(const std::wstring &sddl)
{
    return Grants_Users(sddl, Protected_Folder::Place::File_Or_Its_Folder);
}

bool Can_Users_Remove_Entries(const std::wstring &sddl)
{
    // adding files beside the folder is harmless; taking the folder away is not
    return Grants_Users(sddl, Protected_Folder::Place::Folder_Above);
}

Facts Read(const std::wstring &folder)
{
    Facts facts;
    const std::wstring image = ProcessImage::Own();
    const size_t slash = image.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        facts.own_folder = image.substr(0, slash);
    // The result needs no test: without an entry the location stays empty, and Check refuses that
    // with 1819.
    Find_Installed_Location(facts.registered_location);
    const std::wstring plain = Without_Trailing_Slashes(folder);
    facts.link_or_missing = Link_Or_Missing(plain);
    facts.security = Security_Of(plain);
    const std::wstring parent = Parent_Of(plain);
    // To Check an empty parent_security means a root, and it skips the parent's rule. An
    // unreadable parent therefore needs some text: "?" is no SDDL, so Grants_Users answers true
    // and the folder is refused with 1821.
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
    // The first broken rule sets why. When all hold, why is left as it was, so callers must go by
    // the returned text.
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
