/*
 * Builds the default rows of the mask and exclusion lists, names the files they are stored in, and
 * decides which rows may be added, removed or given new texts. The defaults come from a fixed mask
 * table and from folders looked up on the running system, including those of other user profiles.
 * The checks take the page's rows as plain strings and change nothing, while the two Retext
 * methods rewrite the second column in place. There is no shared state, so the methods need no
 * order among themselves, but the Retext methods expect the language object to be on the new
 * language already.
 */
#include "CCleanerLists.h"

#include "AsLanguage_Manager.h"
#include "CCleanerPaths.h"
#include "FileIdentity.h"
#include "Folder_Path.h"
#include "Known_Folder.h"
#include "Link_Free_Folder.h"
#include "ScanPath.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <cwchar>
#include <filesystem>
#include <system_error>

namespace {

// Pairs a mask with the number under which the language manager holds its description.
struct Known_Mask {
    const wchar_t *mask;
    int text;
};

// the last one is described but not among the defaults
const Known_Mask Known_Masks[] = {
    {L"*.log", 77}, {L"*.temp", 78}, {L"*.tmp", 79}, {L"*.swp", 80}, {L"*.prv", 81},
    {L"*.old", 82}, {L"*.dmp", 83},  {L"*.db$", 84}, {L"*.chk", 85}, {L"*.$$$", 86},
    {L"*.___", 87}, {L"*.---", 88},  {L"*.--", 89},  {L"*.~*", 90},
};
// One less than the table's fourteen rows, so "*.~*" is left out of the defaults. A new default
// has to stand before that row, with this count raised.
const int Default_Mask_Count = 13;

const int Text_File = 57, Text_Folder = 58;

// Ignores case and works one way: "*.TMP2" begins with "*.tmp", not the reverse.
bool Begins_With(const std::wstring &text, const std::wstring &start)
{
    return text.size() >= start.size() && StrCmpNIW(text.c_str(), start.c_str(), static_cast<int>(start.size())) == 0;
}

// "C:\Tools\app.exe" gives "C:\Tools", with no slash at the end; a bare name gives an empty text.
std::wstring Without_Last_Component(const std::wstring &path)
{
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

using Known_Folder::Itself;
using Known_Folder::Source;

// the default rows that keep the system's and the programs' folders out of every scan
const Known_Folder::Row Protected_Exclusions[] = {
    {Source::Windows, nullptr, nullptr, L"", Itself},
    {Source::Windows_Drive, nullptr, nullptr, L"\\Program Files", Itself},
    {Source::Image, nullptr, nullptr, L"", Itself},
    {Source::Shell, &FOLDERID_ProgramFiles, nullptr, L"", Itself},
    {Source::Shell, &FOLDERID_ProgramFilesX86, nullptr, L"", Itself},
    {Source::Shell, &FOLDERID_RoamingAppData, nullptr, L"\\Vornex PC Utilities", Itself},
};

} // namespace

std::wstring CCleanerLists::Get_List_File_Path(int type)
{
    // The lookup throws when the folder is not known, so no path relative to the current directory
    // can come out of here.
    const std::wstring folder = CCleanerPaths::Get_Special_Folder(CSIDL_APPDATA) + L"\\Quillmark\\Quillmark Hivekeeper";
    // never made through a link; a list file there is refused by CListFile as well
    Link_Free_Folder::Ensure(folder);
    switch (type) {
    case LIST_FILE_RESULTS:
        return folder + L"\\ScanResults.xml";
    case LIST_FILE_EXCLUSIONS:
        return folder + L"\\Exclusion.xml";
    case LIST_FILE_MASKS:
        return folder + L"\\Mask.xml";
    default:
        return folder;
    }
}

std::vector<CCleanerLists::Row> CCleanerLists::Default_Masks(const AsLanguage_Manager &language)
{
    std::vector<Row> rows;
    for (int i = 0; i < Default_Mask_Count; ++i)
        rows.emplace_back(Known_Masks[i].mask, language.Get_String(Known_Masks[i].text));
    return rows;
}

std::vector<CCleanerLists::Row> CCleanerLists::Default_Exclusions(const std::list<DriveInfo> &drives)
{
    std::vector<Row> rows;
    auto add = [&rows](const std::wstring &path) { rows.emplace_back(path, std::wstring()); };

    wchar_t windows[MAX_PATH + 1] = {};
    // The system-wide call is used because on a terminal server GetWindowsDirectory may answer a
    // private folder of the user.
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    add(windows);

    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    add(Without_Last_Component(module));

    // Both helpers throw on failure and nothing here catches it, so the caller then gets no rows
    // at all, not a list with a gap.
    add(CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES)));
    add(CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_APPDATA)) + L"\\Vornex PC Utilities");

    for (const DriveInfo &drive : drives) {
        // Removable, network and unreadable volumes get no recycle bin rows. The names are joined
        // without a separator, so Root has to end in one: "D:\" gives "D:\RECYCLER".
        if (drive.DriveType != DRIVE_FIXED || drive.VolumeError != 0)
            continue;
        add(drive.Root + L"RECYCLER");
        add(drive.Root + L"$Recycle.Bin");
    }

    // A 64-bit process sees both program folders; the 32-bit programs' one must stay
    // excluded too, or their logs and dumps would be cleaned.
    add(CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILESX86)));

    for (const std::wstring &folder : Get_Profile_App_Data_Folders())
        add(folder);
    return rows;
}

std::vector<std::wstring> CCleanerLists::Get_Profile_App_Data_Folders()
{
    std::vector<std::wstring> result;
    wchar_t profile[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)))
        return result;
    // The parent of the current profile holds the other profiles too: from "C:\Users\me" the
    // search covers the sub-folders of "C:\Users".
    std::filesystem::path parent = std::filesystem::path(profile).parent_path();
    for (const std::wstring &folder : List_Sub_Folders(parent.wstring())) {
        std::filesystem::path candidate = std::filesystem::path(folder) / L"Application Data";
        std::error_code error;
        // The overload with an error code does not throw, so a profile this user may not look into
        // is passed over and the rest are still tried.
        std::filesystem::file_status status = std::filesystem::status(candidate, error);
        if (!error && std::filesystem::exists(status))
            result.push_back(candidate.make_preferred().wstring());
    }
    return result;
}

std::vector<std::wstring> CCleanerLists::List_Sub_Folders(const std::wstring &folder)
{
    std::vector<std::wstring> result;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error), end;
    // A folder that cannot be opened gives an empty list. An error while stepping on ends the
    // listing but keeps what was gathered, whereas a failed type check costs just that entry.
    while (!error && entries != end) {
        std::error_code status_error;
        if (entries->is_directory(status_error) && !status_error)
            result.push_back(entries->path().wstring());
        entries.increment(error);
    }
    return result;
}

bool CCleanerLists::Mask_Listed(const std::vector<std::wstring> &masks, const std::wstring &mask)
{
    // A row "*.tmp2" makes "*.tmp" count as listed, but a row "*.tmp" does not do so for "*.tmp2".
    for (const std::wstring &row : masks)
        if (Begins_With(row, mask))
            return true;
    return false;
}

bool CCleanerLists::Exclusion_Listed(const std::vector<std::wstring> &paths, const std::wstring &path)
{
    for (const std::wstring &row : paths)
        if (Folder_Path::Same(row, path))
            return true;
    return false;
}

bool CCleanerLists::Is_Protected_Exclusion(const std::wstring &path)
{
    const std::vector<std::wstring> kept = Known_Folder::Folders(Protected_Exclusions, Known_Folder::Itself);
    // by what the folder is, whatever the spelling; one that is not there by its full name
    const std::wstring row = FileSystem::Named_Folder(path);
    FileSystem::FileIdentity row_identity;
    const bool row_known = FileSystem::Read_File_Identity(row, row_identity);
    for (const std::wstring &folder : kept) {
        const std::wstring named = FileSystem::Named_Folder(folder);
        FileSystem::FileIdentity identity;
        // Identities count only when both could be read; otherwise the comparison of names below
        // decides.
        if (row_known && FileSystem::Read_File_Identity(named, identity) && identity == row_identity)
            return true;
        if (Folder_Path::Same(named, row))
            return true;
    }
    return false;
}

bool CCleanerLists::Is_Too_Broad_Mask(const std::wstring &mask)
{
    // "*.*" is too broad, "*.a" is not. An empty mask has no other character either, so it is too
    // broad as well.
    return mask.find_first_not_of(L"*?.") == std::wstring::npos;
}

int CCleanerLists::Masks_To_Remove(int rows, int selected, bool &stopped)
{
    int removed = 0;
    stopped = false;
    while (removed < selected) {
        // With 3 rows and 3 selected, two go and stopped is set; with 3 rows and 2 selected, both
        // go and stopped stays false.
        if (rows - removed < 2) {
            stopped = true;
            break;
        }
        ++removed;
    }
    return removed;
}

void CCleanerLists::Retext_Masks(std::vector<Row> &rows, const AsLanguage_Manager &language)
{
    for (Row &row : rows) {
        for (const Known_Mask &known : Known_Masks) {
            // A row can begin with two known masks, as "*.---" does with "*.---" and "*.--". The
            // search ends only once a description was replaced, so the later mask still gets its
            // turn.
            if (!Begins_With(row.first, known.mask))
                continue;
            // a known mask left without a description gets the program's; a description the
            // program gave it in any language follows the language; the user's own stays
            bool given = row.second.empty() && row.first.size() == std::wcslen(known.mask);
            // The row does not say which language its text was written in, so the text is compared
            // with the description in each language from English to Italian.
            for (int other = AsLanguage_Manager::LANGUAGE_ENGLISH; !given && other <= AsLanguage_Manager::LANGUAGE_ITALIAN;
                 ++other)
                given = row.second == language.Get_String(known.text, other);
            if (given) {
                row.second = language.Get_String(known.text);
                break;
            }
        }
    }
}

void CCleanerLists::Retext_Exclusions(std::vector<Row> &rows, const AsLanguage_Manager &language)
{
    for (Row &row : rows) {
        for (int text : {Text_File, Text_Folder}) {
            bool matched = false;
            // An attribute that equals neither text in languages 1 to 4 is left as it stands.
            for (int other = 1; other <= 4 && !matched; ++other)
                matched = row.second == language.Get_String(text, other);
            if (matched) {
                row.second = language.Get_String(text);
                break;
            }
        }
    }
}
