/*
 * Decides which folders a removal has to leave alone and whether a temporary or cache folder may
 * be scanned whole. Removal_Table gives the folder paths, which are turned into identities of
 * volume serial and file index; a folder is then judged by walking up from its final path and
 * comparing the identity at each step. Places for temporary files are asked about before protected
 * folders, since some folders are both. An identity that could not be read equals no other, so
 * code that must refuse in doubt tests known itself. No state is kept here between calls.
 */
#include "Protected_Tree.h"

#include "Checked_Removal.h"
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include "Known_Folder.h"
#include "Registry_Key.h"
#include "Platform_Host.h"

#include <knownfolders.h>
#include <algorithm>

namespace Protected_Tree {

namespace {
using Known_Folder::Holder;
using Known_Folder::Itself;
using Known_Folder::Row;
using Known_Folder::Source;
using Known_Folder::Tree;

// The folders no removal may reach into: neither they nor a folder holding them may go,
// and of the trees nothing in them either.
const unsigned Kept = Itself | Holder;
// Several rows may name one folder, such as ProgramData from the shell and from the environment;
// that does no harm, since folders are compared by identity and the first match is enough. A
// profile's AppData\Local\Temp and the internet cache stand here although Temporary_Places offers
// them too, so a check has to ask about the places first.
const Row Removal_Table[] = {
    {Source::Windows, nullptr, nullptr, L"", Kept | Tree},
    {Source::Shell, &FOLDERID_System, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_SystemX86, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ProgramFiles, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ProgramFilesX86, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ProgramFilesCommon, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ProgramFilesCommonX86, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Profile, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_RoamingAppData, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_LocalAppData, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ProgramData, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ProgramData, nullptr, L"\\Microsoft", Tree},
    {Source::Shell, &FOLDERID_Desktop, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PublicDesktop, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Documents, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PublicDocuments, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Programs, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_CommonPrograms, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_StartMenu, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_CommonStartMenu, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Startup, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_CommonStartup, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Fonts, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Templates, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_CommonTemplates, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Pictures, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Music, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Videos, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PublicPictures, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PublicMusic, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PublicVideos, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Favorites, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_InternetCache, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Cookies, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_History, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_SendTo, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Recent, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_NetHood, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PrintHood, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_AdminTools, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_CommonAdminTools, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_ResourceDir, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Downloads, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_SavedGames, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Links, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Contacts, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_LocalAppDataLow, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_Public, nullptr, L"", Kept},
    {Source::Shell, &FOLDERID_PublicDownloads, nullptr, L"", Kept},
    {Source::Profiles_Root, nullptr, nullptr, L"", Kept},
    // another user's known folders cannot be asked for: their usual places stand for them
    {Source::Each_Profile, nullptr, nullptr, L"", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\AppData", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\AppData\\Roaming", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\AppData\\Local", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\AppData\\LocalLow", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\AppData\\Local\\Temp", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Desktop", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Documents", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Downloads", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Music", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Pictures", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Videos", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Favorites", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Links", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Contacts", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Saved Games", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Searches", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\My Documents", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Application Data", Kept},
    {Source::Each_Profile, nullptr, nullptr, L"\\Local Settings", Kept},
    // what this process's environment says they are, should it say otherwise
    {Source::Environment, nullptr, L"ProgramW6432", L"", Kept},
    {Source::Environment, nullptr, L"CommonProgramW6432", L"", Kept},
    {Source::Environment, nullptr, L"ProgramFiles", L"", Kept},
    {Source::Environment, nullptr, L"ProgramFiles(x86)", L"", Kept},
    {Source::Environment, nullptr, L"CommonProgramFiles", L"", Kept},
    {Source::Environment, nullptr, L"CommonProgramFiles(x86)", L"", Kept},
    {Source::Environment, nullptr, L"ProgramData", L"", Kept},
    {Source::Environment, nullptr, L"SystemRoot", L"", Kept},
    {Source::Environment, nullptr, L"USERPROFILE", L"", Kept},
    {Source::Environment, nullptr, L"PUBLIC", L"", Kept},
    {Source::Environment, nullptr, L"ALLUSERSPROFILE", L"", Kept},
    {Source::Image, nullptr, nullptr, L"", Kept},
    {Source::Each_Drive, nullptr, nullptr, L"\\$Recycle.Bin", Tree},
    {Source::Each_Drive, nullptr, nullptr, L"\\RECYCLER", Tree},
    {Source::Each_Drive, nullptr, nullptr, L"\\Recycled", Tree},
    {Source::Each_Drive, nullptr, nullptr, L"\\System Volume Information", Tree},
};

// Path and file identity are read from one open handle, so they belong to the same object. known
// tells only whether the file identity was read; path is set in either case, to the long form of
// the given path when the handle yields no final one.
Identity Identify_Handle(HANDLE entry, const std::wstring &path)
{
    Identity identity;
    identity.path = Folder_Path::Long_Path(path);
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileInformationByHandle(entry, &information)) {
        identity.known = true;
        identity.serial = information.dwVolumeSerialNumber;
        // High half 1 and low half 5 give 0x100000005. The cast comes before the shift, as
        // shifting a 32-bit value by 32 is undefined.
        identity.index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    std::wstring final_path = Checked_Removal::Final_Path(entry, path);
    if (!final_path.empty())
        identity.path = final_path;
    return identity;
}

// A place: a plain folder, no link, and named by its path with no link on the way.
bool Identify_Place(const std::wstring &path, Identity &identity)
{
    if (path.empty())
        return false;
    Kernel_Handle entry(Checked_Removal::Open_Entry(path, FILE_READ_ATTRIBUTES));
    if (!entry)
        return false;
    FILE_BASIC_INFO basic = {};
    bool plain = GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
                 (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                 !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                 Checked_Removal::Is_Named_By(entry.Get(), path);
    if (plain)
        identity = Identify_Handle(entry.Get(), path);
    return plain && identity.known;
}

// The first of the identities that the folder at path is, or -1.
int Find(const std::vector<Identity> &identities, const Identity &folder)
{
    // An unknown folder gives -1 just as an unprotected one does, because Same_Object wants both
    // sides known; the walks that rely on -1 test known as well.
    for (std::size_t i = 0; i < identities.size(); ++i)
        if (identities[i].Same_Object(folder))
            return static_cast<int>(i);
    return -1;
}
}

Identity Identify(const std::wstring &path)
{
    Kernel_Handle entry(Checked_Removal::Open_Entry(path, FILE_READ_ATTRIBUTES));
    if (!entry) {
        Identity identity;
        identity.path = Folder_Path::Long_Path(path);
        return identity;
    }
    return Identify_Handle(entry.Get(), path);
}

Identity Identify_Target(const std::wstring &path)
{
    Identity identity;
    identity.path = path;
    std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty())
        return identity;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the system follows a link at the end too, which is the
    // difference from Identify; FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
    // Full sharing lets others go on reading, writing and deleting the entry meanwhile.
    Kernel_Handle entry(CreateFileW(literal.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry)
        return identity;
    return Identify_Handle(entry.Get(), path);
}

std::vector<std::wstring> Protected_Folders()
{
    // Rows with Tree alone, such as the recycle bins, are left to Protected_Trees; whoever needs
    // the full set joins both lists, as Temporary_Places does.
    return Known_Folder::Folders(Removal_Table, Itself | Holder);
}

std::vector<Identity> Protected_Trees()
{
    std::vector<Identity> identities;
    // The Each_Drive rows are all trees, so the logical drives are handed over here. A tree that
    // can't be opened stays in the list with known false and matches nothing.
    for (const std::wstring &tree : Known_Folder::Folders(Removal_Table, Tree, Known_Folder::Logical_Drives()))
        identities.push_back(Identify(tree));
    return identities;
}

std::vector<Identity> Temporary_Places()
{
    std::vector<Identity> places;
    Identity place;
    const std::wstring profile = Known_Folder::Path_Of(Source::Own_Profile);
    if (!profile.empty() && Identify_Place(profile + L"\\AppData\\Local\\Temp", place))
        places.push_back(place);
    // Wine sets TEMP to the profile's own Temp folder, which Windows never uses
    if (Platform_Host::Is_Wine() && !profile.empty() && Identify_Place(profile + L"\\Temp", place))
        places.push_back(place);
    const std::wstring windows = Known_Folder::Path_Of(Source::Windows);
    // With an empty path the tail alone would be left, and "\Temp" means a folder at the root of
    // the current drive; hence the test first.
    if (!windows.empty() && Identify_Place(windows + L"\\Temp", place))
        places.push_back(place);
    // the user's shell folders are the user's to write: the cache counts only where it lies
    // in the profile's AppData\Local, with no protected folder between
    Identity local;
    Identity cache;
    if (!profile.empty() && Identify_Place(profile + L"\\AppData\\Local", local) &&
        Identify_Place(Known_Folder::Path_Of(Source::Shell, &FOLDERID_InternetCache), cache)) {
        std::vector<Identity> kept;
        for (const std::wstring &folder : Protected_Folders())
            kept.push_back(Identify(folder));
        for (const Identity &tree : Protected_Trees())
            kept.push_back(tree);
        // The walk starts at the parent, as the cache folder is itself a row of Removal_Table and
        // would stop it at once. From C:\Users\Me\AppData\Local\Microsoft\Windows\INetCache it
        // passes Windows and Microsoft and reaches Local. A cache elsewhere ends at a protected
        // folder or at the root and isn't added.
        for (std::wstring above = Parent_Of(cache.path); !above.empty(); above = Parent_Of(above)) {
            Identity folder = Identify(above);
            // Local is asked about before the protected folders because it is one of them: the
            // other way round no cache would ever be accepted.
            if (folder.Same_Object(local)) {
                places.push_back(cache);
                break;
            }
            if (!folder.known || Find(kept, folder) >= 0)
                break;
        }
    }
    return places;
}

std::wstring Parent_Of(const std::wstring &path)
{
    std::wstring plain = Checked_Removal::Plain_Path(path);
    // Trailing backslashes go first, so "C:\a\b\" gives "C:\a" and not "C:\a\b"; the size test
    // spares the one in "C:\".
    while (plain.size() > 3 && plain.back() == L'\\')
        plain.pop_back();
    std::size_t slash = plain.find_last_of(L'\\');
    // In "C:\" the last backslash is also the last character, so the result is empty. Any other
    // result is shorter than the path, so the loops that walk up with this function come to an
    // end.
    if (slash == std::wstring::npos || slash + 1 >= plain.size())
        return std::wstring();
    // "C:\x" has the parent "C:\"; a share's root has none
    if (slash == 2 && plain[1] == L':')
        return plain.substr(0, 3);
    // "\\server\share" has three backslashes and ends a walk; "\\server\share\a" has four and
    // gives "\\server\share".
    if (plain.compare(0, 2, L"\\\\") == 0 && std::count(plain.begin(), plain.end(), L'\\') <= 3)
        return std::wstring();
    return plain.substr(0, slash);
}

bool Is_Or_Holds(const Identity &folder, const std::wstring &path)
{
    if (!folder.known)
        return false;
    // path is judged by where it leads. When that can't be opened, as with a link whose target is
    // gone, the link itself is taken; if that fails too, the loop below still compares the folders
    // above the path as it was spelled.
    Identity target = Identify_Target(path);
    if (!target.known)
        target = Identify(path);
    if (target.Same_Object(folder))
        return true;
    for (std::wstring above = Parent_Of(target.path); !above.empty(); above = Parent_Of(above))
        if (Identify(above).Same_Object(folder))
            return true;
    return false;
}

Folder_Refusal Temporary_Folder_Refusal_Of(const std::wstring &folder, const std::vector<Identity> &places,
                                           const std::vector<std::wstring> &protected_folders)
{
    const auto refused = [](Folder_Refusal::Reason reason, const std::wstring &named) {
        Folder_Refusal refusal;
        refusal.reason = reason;
        refusal.named = named;
        return refusal;
    };
    // The folder is judged by where its links lead: a link that lies in Temp and points to
    // Documents is taken as Documents.
    const Identity target = Identify_Target(Folder_Path::Normalize(folder));
    if (!target.known)
        return refused(Folder_Refusal::NOT_OPENED, std::wstring());
    // kept and kept_names run in parallel: an index that Find returns for the one names the folder
    // in the other, so both must grow together.
    std::vector<Identity> kept;
    std::vector<std::wstring> kept_names;
    for (const std::wstring &name : protected_folders) {
        kept.push_back(Identify(name));
        kept_names.push_back(name);
    }
    for (const Identity &tree : Protected_Trees()) {
        kept.push_back(tree);
        kept_names.push_back(tree.path);
    }
    // up from the folder to a place for temporary files, with no protected folder on the way
    bool inside = false;
    // The walk starts at the folder itself, so a place counts as inside. From
    // C:\Users\Me\AppData\Local\Temp\x the second step meets Temp and ends the walk; from
    // C:\Users\Me\Documents\x it meets Documents and is refused; a folder with neither above it
    // runs to the root and is refused as NOT_TEMPORARY.
    for (std::wstring above = target.path; !above.empty(); above = Parent_Of(above)) {
        Identity step = above == target.path ? target : Identify(above);
        // An unknown step might be a protected folder that can't be recognised, so it refuses
        // instead of being passed over.
        if (!step.known)
            return refused(Folder_Refusal::WAY_NOT_OPENED, above);
        // This must come before the test against kept: the profile's Temp is in Removal_Table as
        // well and would be refused as protected.
        if (Find(places, step) >= 0) {
            inside = true;
            break;
        }
        int found = Find(kept, step);
        if (found >= 0)
            return refused(Folder_Refusal::IN_PROTECTED, kept_names[found]);
    }
    if (!inside)
        return refused(Folder_Refusal::NOT_TEMPORARY, std::wstring());
    // nor may it hold one: a protected folder below it, the places themselves aside
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The places are skipped because Is_Or_Holds counts the folder itself: Temp, being
        // protected too, would otherwise be refused for holding Temp. A protected folder that
        // could not be opened has no identity to compare.
        if (!kept[i].known || Find(places, kept[i]) >= 0)
            continue;
        if (Is_Or_Holds(target, kept[i].path))
            return refused(Folder_Refusal::HOLDS_PROTECTED, kept_names[i]);
    }
    return Folder_Refusal();
}

Folder_Refusal Temporary_Folder_Refusal_Of(const std::wstring &folder)
{
    // Both lists are gathered for this one call, which opens many folders; to check several
    // folders, gather them once and use the form that takes them.
    return Temporary_Folder_Refusal_Of(folder, Temporary_Places(), Protected_Folders());
}

std::wstring Refusal_Text(const Folder_Refusal &refusal)
{
    // An empty text means the folder may be scanned, and the default case gives it: a reason added
    // to the enum needs its own case here, or it would read as permission.
    switch (refusal.reason) {
    case Folder_Refusal::NOT_OPENED:
        return L"it can't be opened";
    case Folder_Refusal::WAY_NOT_OPENED:
        return L"the folder \"" + refusal.named + L"\" on its way can't be opened";
    case Folder_Refusal::IN_PROTECTED:
        return L"it lies in the protected folder \"" + refusal.named + L"\"";
    case Folder_Refusal::NOT_TEMPORARY:
        return L"it is not in a folder meant for temporary files";
    case Folder_Refusal::HOLDS_PROTECTED:
        return L"it holds the protected folder \"" + refusal.named + L"\"";
    default:
        return std::wstring();
    }
}

std::wstring Temporary_Folder_Refusal(const std::wstring &folder, const std::vector<Identity> &places,
                                      const std::vector<std::wstring> &protected_folders)
{
    return Refusal_Text(Temporary_Folder_Refusal_Of(folder, places, protected_folders));
}

std::wstring Temporary_Folder_Refusal(const std::wstring &folder)
{
    return Refusal_Text(Temporary_Folder_Refusal_Of(folder));
}
}
