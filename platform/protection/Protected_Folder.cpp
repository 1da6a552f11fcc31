/*
 * Decides whether files, folders and registry keys can be changed only by administrators, and
 * makes or opens entries for which that matters. Two judgements share one walk over the access
 * list, Lets_Others: Is_Admin_Only is the strict one for the program's own folder,
 * Is_Admin_Written the wider one for what the system or an installer wrote. The path methods first
 * settle that the handle is a plain entry its path names, then read the descriptor from that same
 * handle, so the check and the opened entry cannot differ. Where no access lists are kept, the
 * first step alone decides.
 */
#include "Protected_Folder.h"

#include <aclapi.h>
#include <sddl.h>
#include <cwctype>
#include "Checked_Removal.h"
#include "Kernel_Handle.h"
#include "Link_Free_Folder.h"
#include "Platform_Host.h"

namespace {
// Every right that changes the folder, what is in it, or who may do so.
const ACCESS_MASK Changing_Rights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                    FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                    GENERIC_ALL | MAXIMUM_ALLOWED;

// IsValidSid comes before the comparisons, so a null or malformed owner is simply not trusted.
bool Is_Trusted(PSID sid)
{
    return sid && IsValidSid(sid) && (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
                                      IsWellKnownSid(sid, WinLocalSystemSid));
}

// Attributes that cannot be read count as not plain, and so does a file where a folder is wanted
// or the reverse.
bool Is_Plain(HANDLE entry, bool folder)
{
    FILE_BASIC_INFO basic = {};
    if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof(basic)))
        return false;
    bool is_folder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return is_folder == folder && !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Owns entry until it passes. On a refusal the handle is closed first and the error set
// afterwards, because closing may change the last error.
HANDLE Checked(HANDLE entry, const std::wstring &path, bool folder)
{
    if (entry == INVALID_HANDLE_VALUE)
        return entry;
    Kernel_Handle owned(entry);
    if (Is_Plain(entry, folder) && Checked_Removal::Is_Named_By(entry, path))
        return owned.Release();
    owned.Close();
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

// Whether an allowing entry of the list gives anyone but the trusted one of the rights (others
// names them in why); an entry of a kind not weighed here counts as one. An inherit-only
// entry guards only what is made inside later: it counts where that matters too.
bool Lets_Others(PACL dacl, ACCESS_MASK rights, bool (*trusted)(PSID), bool inherit_only_counts, const wchar_t *others,
                 std::wstring &why)
{
    // An empty list has no entries to walk and passes, as it grants nobody access; a null list is
    // a different case that the callers refuse before coming here.
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void **>(&header))) {
            why = L"has an access list that cannot be read";
            return true;
        }
        // Denying entries only take rights away, so they are skipped and not set off against the
        // allowing ones: an allowing entry for others is refused even when a denying one ahead of
        // it would cancel it.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || (!inherit_only_counts && (header->AceFlags & INHERIT_ONLY_ACE)))
            continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            // conditional and object entries are not weighed here: refused
            why = L"has an access entry of a kind not allowed here";
            return true;
        }
        auto *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        // One shared bit is enough to refuse. The SID lies inside the entry itself, beginning at
        // SidStart, and must not be freed.
        if ((ace->Mask & rights) && !trusted(reinterpret_cast<PSID>(&ace->SidStart))) {
            why = others;
            return true;
        }
    }
    return false;
}
}

Protected_Folder &Protected_Folder::System()
{
    // Built on first use and shared by all callers; the class has no data members, so they share
    // no state through it.
    static Protected_Folder system;
    return system;
}

bool Protected_Folder::Create(const std::wstring &path)
{
    return Create_With(path, Admin_Only_Sddl);
}

bool Protected_Folder::Create_With(const std::wstring &path, const wchar_t *sddl)
{
    // made in its parent through a handle on it, so a link on the way makes nothing elsewhere
    std::wstring plain = Checked_Removal::Plain_Path(Checked_Removal::Literal_Path(path));
    while (plain.size() > 3 && plain.back() == L'\\')
        plain.pop_back();
    const size_t slash = plain.find_last_of(L'\\');
    if (plain.empty() || slash == std::wstring::npos || slash < 2 || slash + 1 >= plain.size())
        return false;
    // For C:\Data the parent is cut to C:, which would mean the drive's current folder, so the
    // backslash is put back.
    std::wstring parent = plain.substr(0, slash);
    if (parent.size() == 2)
        parent += L'\\';
    Kernel_Handle held(Link_Free_Folder::Open(parent));
    if (!held)
        return false;
    bool made = false;
    // only_new is true: a folder already there would keep its own access list instead of taking
    // sddl, so it has to fail here.
    Kernel_Handle folder(Link_Free_Folder::Make_In(held.Get(), plain.substr(slash + 1), plain, sddl, true, made));
    held.Close();
    if (!folder)
        return false;
    return made;
}

PSECURITY_DESCRIPTOR Protected_Folder::Read_Descriptor(HANDLE folder, const std::wstring &)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The system allocates one block for owner and list, which the caller frees with LocalFree. A
    // nullptr is treated as a refusal by both callers.
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return nullptr;
    return descriptor;
}

bool Protected_Folder::Check(const std::wstring &path, std::wstring &why)
{
    Kernel_Handle folder(Checked_Removal::Open_Entry(path, READ_CONTROL | FILE_READ_ATTRIBUTES));
    if (!folder) {
        why = L"cannot be opened";
        return false;
    }
    bool admin_only = false;
    // The order matters: the access list says something about path only once the handle is known
    // to be a plain folder that path names.
    if (!Is_Plain(folder.Get(), true)) {
        why = L"is a link or no folder";
    } else if (!Checked_Removal::Is_Named_By(folder.Get(), path)) {
        why = L"is reached through a link";
    } else if (!Keeps_Access_Lists()) {
        // no list to read, and no other user to keep out: the checks above are all there is
        admin_only = true;
    } else if (PSECURITY_DESCRIPTOR descriptor = Read_Descriptor(folder.Get(), path)) {
        admin_only = Is_Admin_Only(descriptor, why);
        LocalFree(descriptor);
    } else {
        why = L"its access list cannot be read";
    }
    return admin_only;
}

bool Protected_Folder::Keeps_Access_Lists() const
{
    return !Platform_Host::Is_Wine();
}

bool Protected_Folder::Is_Admin_Only(PSECURITY_DESCRIPTOR descriptor, std::wstring &why)
{
    if (!descriptor || !IsValidSecurityDescriptor(descriptor)) {
        why = L"has no valid security descriptor";
        return false;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !Is_Trusted(owner)) {
        why = L"is not owned by the Administrators or SYSTEM";
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    // The list must be protected as well as present, since an unprotected one could later take on
    // entries from the parent folder.
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision) || !(control & SE_DACL_PROTECTED) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl) {
        // no list at all lets everyone in; an unprotected one takes what its parent grants
        why = L"has no protected access list of its own";
        return false;
    }
    // Inherit-only entries count here, because what they grant would apply to files made in the
    // folder later. Admin_Only_Sddl passes: its owner is the Administrators, its P sets the
    // protected flag, and its two allowing entries name only SYSTEM and the Administrators.
    return !Lets_Others(dacl, Changing_Rights, &Is_Trusted, true,
                        L"lets others than the Administrators and SYSTEM write", why);
}

namespace {
bool Is_Trusted_Writer(PSID sid)
{
    // TrustedInstaller owns and writes the system's own folders
    static const wchar_t *const trusted_installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    if (Is_Trusted(sid))
        return true;
    PSID known = nullptr;
    // A conversion that fails leaves nothing to compare with and counts as not trusted.
    if (!sid || !IsValidSid(sid) || !ConvertStringSidToSidW(trusted_installer, &known))
        return false;
    const bool same = EqualSid(sid, known) != FALSE;
    LocalFree(known);
    return same;
}

std::wstring Parent_Folder(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L'\\');
    // "C:\" is the last: a drive's root has no parent
    if (slash == std::wstring::npos || slash < 2 || path.size() <= 3)
        return std::wstring();
    return slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
}
}

bool Protected_Folder::Is_Admin_Written(PSECURITY_DESCRIPTOR descriptor, Place place, std::wstring &why)
{
    const ACCESS_MASK rights =
        place == Place::File_Or_Its_Folder
            ? FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                  WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED
        : place == Place::Folder_Above
            ? FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED
            : KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                  GENERIC_ALL | MAXIMUM_ALLOWED;
    if (!descriptor || !IsValidSecurityDescriptor(descriptor)) {
        why = L"has no valid security descriptor";
        return false;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    // the owner may always rewrite the list
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !Is_Trusted_Writer(owner)) {
        why = L"is not owned by SYSTEM, the Administrators or TrustedInstaller";
        return false;
    }
    // Unlike Is_Admin_Only, this does not ask for a protected list, so inherited entries are
    // accepted and weighed like the others.
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl) {
        why = L"has no access list, which lets everyone in";
        return false;
    }
    // one that only passes to what is made inside later does not guard this entry
    return !Lets_Others(dacl, rights, &Is_Trusted_Writer, false,
                        L"lets others than SYSTEM, the Administrators and TrustedInstaller change it", why);
}

bool Protected_Folder::Is_Admin_Written_Up_To_Root(HANDLE entry, const std::wstring &path, bool file,
                                                  std::wstring &why)
{
    bool admin_written = true;
    std::wstring level_path = path;
    Place place = Place::File_Or_Its_Folder;
    for (int level = 0; admin_written && !level_path.empty(); ++level, level_path = Parent_Folder(level_path)) {
        Kernel_Handle above(level == 0 ? nullptr
                                       : Checked_Removal::Open_Entry(level_path, READ_CONTROL | FILE_READ_ATTRIBUTES));
        // Level 0 uses the caller's handle, which stays open and is not closed here; above owns
        // only the handles opened for the folders further up.
        HANDLE opened = level == 0 ? entry : above.Get();
        if (opened == INVALID_HANDLE_VALUE) {
            why = level_path + L" cannot be opened";
            admin_written = false;
            break;
        }
        std::wstring reason;
        // Level 0 is left out because both callers have already checked that entry for links and
        // for its name.
        if (level > 0 && (!Is_Plain(opened, true) || !Checked_Removal::Is_Named_By(opened, level_path))) {
            reason = L"is a link or reached through one";
            admin_written = false;
        } else if (PSECURITY_DESCRIPTOR descriptor = Read_Descriptor(opened, level_path)) {
            admin_written = Is_Admin_Written(descriptor, place, reason);
            LocalFree(descriptor);
        } else {
            reason = L"has an access list that cannot be read";
            admin_written = false;
        }
        if (!admin_written)
            why = level_path + L" " + reason;
        above.Close();
        // a file's own folder counts as the file: what is put beside it is loaded too
        if (level == (file ? 1 : 0))
            place = Place::Folder_Above;
    }
    return admin_written;
}

namespace {
bool Is_Drive_Path(const std::wstring &path)
{
    // Four characters are the least, as in C:\a, so a bare root is refused along with relative and
    // network paths.
    return path.size() >= 4 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}
}

HANDLE Protected_Folder::Open_Admin_Written_File(const std::wstring &path, std::wstring &why)
{
    // only a drive path names one file for sure
    if (!Is_Drive_Path(path)) {
        why = L"is not a full path on a drive";
        return INVALID_HANDLE_VALUE;
    }
    Kernel_Handle file(Open_Held_File(path));
    if (!file) {
        why = L"cannot be opened as a plain file reached without a link";
        return INVALID_HANDLE_VALUE;
    }
    // Without access lists the link checks in Open_Held_File are all that is asked. On success the
    // open handle passes to the caller, who must close it; on a refusal file closes it.
    if (!Keeps_Access_Lists() || Is_Admin_Written_Up_To_Root(file.Get(), path, true, why))
        return file.Release();
    return INVALID_HANDLE_VALUE;
}

bool Protected_Folder::Is_Admin_Written_Folder(const std::wstring &path, std::wstring &why)
{
    if (!Is_Drive_Path(path)) {
        why = L"is not a full path on a drive";
        return false;
    }
    Kernel_Handle folder(Checked_Removal::Open_Entry(path, READ_CONTROL | FILE_READ_ATTRIBUTES));
    if (!folder) {
        why = L"is not there";
        return false;
    }
    // Done here because the walk does not repeat these checks for its first level.
    if (!Is_Plain(folder.Get(), true) || !Checked_Removal::Is_Named_By(folder.Get(), path)) {
        why = L"is a link, no folder, or reached through a link";
        return false;
    }
    // file is false, so only this folder gets the strict place and its parent is already judged as
    // Folder_Above.
    return !Keeps_Access_Lists() || Is_Admin_Written_Up_To_Root(folder.Get(), path, false, why);
}

HANDLE Protected_Folder::Create_New_File(const std::wstring &path)
{
    std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_NEW fails on any name that is there, a link or a dangling link included
    HANDLE file = CreateFileW(literal.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return Checked(file, path, false);
}

HANDLE Protected_Folder::Open_Held_File(const std::wstring &path)
{
    std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // Sharing only reads makes the open fail while somebody else has the file open for writing.
    // GENERIC_READ also brings READ_CONTROL, which Read_Descriptor needs when
    // Open_Admin_Written_File passes this handle on.
    HANDLE file = CreateFileW(literal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return Checked(file, path, false);
}

HANDLE Protected_Folder::Open_Held_Folder(const std::wstring &path)
{
    std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. The handle cannot
    // make entries, unlike the one from Link_Free_Folder::Open, and has no READ_CONTROL for
    // reading the access list.
    HANDLE folder = CreateFileW(literal.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return Checked(folder, path, true);
}
