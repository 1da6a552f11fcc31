/*
 * Writes the sections and values of a registry file into the registry as a reader calls them out.
 * Section decides whether and where a key goes, opens it and leaves its handle in current; Value
 * and Delete_Value act on that handle and do nothing while it is null. The opened levels stay open
 * between sections, so neighbouring keys share their parents. What is left out is counted once per
 * name and logged up to a limit, without ending the import. Restrictions and kept keys must be set
 * before Import, and Flush comes after it, since it works from the roots and links the sections
 * noted.
 */
#include "Reg_File_Importer.h"

#include "ARegistry.h"
#include "CProgramLog.h"
#include "Legacy_Classes_Sections.h"
#include "Registry_Without_Links.h"
#include "User_Sid.h"

namespace {
// The merged classes view has no row, because Section turns its keys into a real root before
// Split_Root is asked.
const struct {
    const wchar_t *name;
    HKEY root;
} Roots[] = {{L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {L"HKLM", HKEY_LOCAL_MACHINE},
             {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {L"HKCU", HKEY_CURRENT_USER},
             {L"HKEY_USERS", HKEY_USERS},                 {L"HKU", HKEY_USERS},
             {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {L"HKCC", HKEY_CURRENT_CONFIG}};

// what each level of a section is opened with: its values written, levels made below it
const REGSAM Write_Access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS;
// a level on the way that may not be written is still walked through
const REGSAM Walk_Access = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;

// the registry holds no key deeper: a longer name is refused before any level is made
const size_t Deepest_Key = 512;

// at most this many entries of each file go to the log: a broken file must not flood it
const size_t Told_At_Most = 20;

// Shared by every importer; null stands for RegFlushKey.
Reg_File_Importer::Flusher flusher = nullptr;

LONG Flush_Key(HKEY key)
{
    return flusher ? flusher(key) : RegFlushKey(key);
}

// The registry calls used here take names that end at the first NUL, while a name read from a file
// can carry one inside its length.
bool Holds_Nul(const std::wstring &name)
{
    return name.find(L'\0') != std::wstring::npos;
}

using Registry_Without_Links::Shown;

bool Same_Name(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Whether path is below (or is) the key below; "" holds every path.
bool Is_Below(const std::wstring &path, const std::wstring &below)
{
    if (below.empty())
        return true;
    // The character after the prefix must be a backslash: "SOFTWARE\Classes" holds
    // "SOFTWARE\Classes\.txt" but not "SOFTWARE\ClassesOld".
    if (path.size() < below.size() || (path.size() > below.size() && path[below.size()] != L'\\'))
        return false;
    return CompareStringOrdinal(path.c_str(), static_cast<int>(below.size()), below.c_str(),
                                static_cast<int>(below.size()), TRUE) == CSTR_EQUAL;
}

// The root a key name of the file begins with and the path below it.
bool Split_Root(const std::wstring &key, HKEY &root, std::wstring &path)
{
    const size_t slash = key.find(L'\\');
    const int length = static_cast<int>(slash == std::wstring::npos ? key.size() : slash);
    for (const auto &known : Roots) {
        // The root part has to match a whole name, whatever its case: "hkcu\Software" compares 4
        // characters and leaves "Software" as the path.
        if (CompareStringOrdinal(key.c_str(), length, known.name, -1, TRUE) == CSTR_EQUAL) {
            root = known.root;
            if (slash == std::wstring::npos)
                path.clear();
            else
                path.assign(key, slash + 1, std::wstring::npos);
            return true;
        }
    }
    return false;
}

// The levels of a path; false for an empty level (a leading or doubled backslash). The
// strings of names are written over, so a restore's many sections allocate next to nothing.
bool Split_Levels(const std::wstring &path, std::vector<std::wstring> &names)
{
    // One closing backslash is forgiven: "A\B\" is cut to size 3 and gives A and B, while "A\\B"
    // meets an empty level at index 2 and fails. An empty path gives no levels and succeeds.
    size_t size = path.size();
    if (size > 0 && path[size - 1] == L'\\')
        --size;
    size_t count = 0;
    for (size_t start = 0; size > 0 && start <= size;) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos || end > size)
            end = size;
        if (end == start) {
            names.resize(count);
            return false;
        }
        if (count == names.size())
            names.emplace_back();
        names[count++].assign(path, start, end - start);
        start = end + 1;
    }
    names.resize(count);
    return true;
}
}

void Reg_File_Importer::Set_Flusher(Flusher replacement)
{
    flusher = replacement;
}

Reg_File_Importer::~Reg_File_Importer()
{
    Close_Levels(0);
}

void Reg_File_Importer::Restrict_To(HKEY root, const std::wstring &below, bool view)
{
    restricted = true;
    allowed_root = root;
    allowed_below = below;
    allowed_view = view;
}

void Reg_File_Importer::Allow_All()
{
    restricted = false;
}

bool Reg_File_Importer::Allowed(HKEY root, const std::wstring &path) const
{
    return !restricted || (root == allowed_root && Is_Below(path, allowed_below));
}

// An empty key is ignored because Is_Below lets "" hold every path, so one such entry would keep
// the entire root from being written.
void Reg_File_Importer::Keep(HKEY root, const std::wstring &key)
{
    if (!key.empty())
        kept_keys.push_back({root, key});
}

bool Reg_File_Importer::Is_Kept(HKEY root, const std::wstring &path) const
{
    for (const auto &key : kept_keys) {
        if (root == key.first && Is_Below(path, key.second))
            return true;
    }
    return false;
}

// The flag means "go on": the import stops once it turns false, and a null flag never stops it.
bool Reg_File_Importer::Stop_Requested()
{
    return run && !run->load();
}

void Reg_File_Importer::Tell(const std::wstring &what, const std::wstring &detail)
{
    // The count goes on past the limit, so that Import can log the full number at the end.
    if (told++ < Told_At_Most)
        GetProgramLog()->WriteEntry(L"Restore", (what + detail).c_str());
}

// Only told starts anew for each file; the other counts and the names already left out run on over
// several imports. True means the file was read to its end, even when parts of it were left out.
bool Reg_File_Importer::Import(const char *bytes, size_t size, const std::atomic<bool> *run_flag)
{
    told = 0;
    current = nullptr;
    run = run_flag;
    Reg_File_Reader::Result result = Reg_File_Reader::Read(bytes, size, *this);
    run = nullptr;
    // current borrows the handle of the last open level, so it is cleared before the levels are
    // closed.
    current = nullptr;
    Close_Levels(0);
    if (told > Told_At_Most)
        GetProgramLog()->WriteEntry(L"Restore",
                                    (L"Parts of the file left out in all: " + std::to_wstring(told)).c_str());
    if (result == Reg_File_Reader::Result::Stopped)
        GetProgramLog()->WriteEntry(L"Restore", L"Stopped inside a file, the rest of it is not written");
    return result == Reg_File_Reader::Result::Read;
}

bool Reg_File_Importer::Flush()
{
    // A flush puts one hive on the disk: a root's own, where a master-hive root (the
    // machine's, the users') puts them all; the user's classes lie in a hive of their own that
    // only a key of it reaches, opened through the system's link.
    bool flushed = true;
    // The flush stands before "&& flushed" so that a failure of one root does not keep the later
    // ones from being flushed.
    for (HKEY root : written_roots)
        flushed = Flush_Key(root) == ERROR_SUCCESS && flushed;
    for (const auto &link : written_links) {
        Registry_Key key;
        flushed = Registry_Without_Links::Open_System_Link(link.first, link.second, KEY_QUERY_VALUE, key) ==
                      ERROR_SUCCESS &&
                  Flush_Key(key.Get()) == ERROR_SUCCESS && flushed;
    }
    return flushed;
}

// Keeps the first keep levels and drops the deeper ones. The root is forgotten with the last
// level, so levels_root is set only while it describes open levels or an opening is under way.
void Reg_File_Importer::Close_Levels(size_t keep)
{
    if (levels.size() > keep)
        levels.resize(keep);
    if (levels.empty())
        levels_root = nullptr;
}

size_t Reg_File_Importer::System_Link_Depth(HKEY root, const std::vector<std::wstring> &names)
{
    // the table's links are two or three levels deep
    const size_t compared = names.size() < 3 ? names.size() : 3;
    // The last answer is reused while the root and the first three names stay the same, as they do
    // over long runs of sections. The comparison is exact, so a change of case merely asks again.
    bool same = root == asked_root && asked_levels.size() == compared;
    for (size_t i = 0; same && i < compared; ++i)
        same = asked_levels[i] == names[i];
    if (!same) {
        asked_root = root;
        asked_levels.assign(names.begin(), names.begin() + compared);
        asked_depth = Registry_Without_Links::System_Link_Depth(root, asked_levels);
    }
    return asked_depth;
}

// Called by the first value or deletion after a section refused for lack of access; only then does
// the key count as left out. Clearing the flag makes this happen once for the section.
void Reg_File_Importer::Refused_Section_Has_Content()
{
    if (!section_refused)
        return;
    section_refused = false;
    if (Count_Left_Out(not_written, current_name))
        Tell(L"A key that could not be written, error " + std::to_wstring(ERROR_ACCESS_DENIED) + L": ", current_name);
}

bool Reg_File_Importer::Count_Left_Out(size_t &count, const std::wstring &key, const std::wstring *value)
{
    if (!sid_read) {
        user_sid = User_Sid();
        sid_read = true;
    }
    // The quotes keep a key apart from its unnamed value: the key alone is stored with an empty
    // second part, the unnamed value with a pair of quotes. A name met again returns false and is
    // neither counted nor logged.
    if (!left_out_names.insert({ARegistry::Same_Key_Name(key, user_sid), value ? L"\"" + *value + L"\"" : L""}).second)
        return false;
    ++count;
    return true;
}

// Opens or creates each level of the path and points current at the last one, or at the root for
// an empty path. On failure current stays null, as Section left it, and the levels opened so far
// remain for the next section.
LONG Reg_File_Importer::Open_Section(HKEY root, const std::wstring &path)
{
    std::vector<std::wstring> &names = section_names;
    if (!Split_Levels(path, names) || names.size() > Deepest_Key)
        return ERROR_BADKEY;
    // a link the system keeps is opened as one level, the way it names it
    const size_t joined = System_Link_Depth(root, names);
    // With joined at 2, the names A, B, C become "A\B", C. Split names hold no backslash, so one
    // in names[0] marks a system link in the tests below.
    if (joined >= 2) {
        for (size_t i = 1; i < joined; ++i)
            names[0] += L"\\" + names[i];
        names.erase(names.begin() + 1, names.begin() + joined);
    }
    // With Software\A\B open, a section Software\A\C has 2 levels in common: B is closed and only
    // C is opened.
    size_t common = 0;
    if (levels_root == root) {
        while (common < levels.size() && common < names.size() && Same_Name(levels[common].name, names[common]))
            ++common;
    }
    Close_Levels(common);
    // This has to follow Close_Levels, which clears levels_root when no level is left.
    levels_root = root;
    for (size_t i = common; i < names.size(); ++i) {
        HKEY parent = i == 0 ? root : levels[i - 1].key.Get();
        Registry_Key key;
        LONG result;
        if (i == 0 && names[0].find(L'\\') != std::wstring::npos) {
            result = Registry_Without_Links::Open_System_Link(root, names[0], Write_Access, key);
            if (result == ERROR_ACCESS_DENIED)
                result = Registry_Without_Links::Open_System_Link(root, names[0], Walk_Access, key);
        } else {
            result = Registry_Without_Links::Create_Level(parent, names[i], Write_Access, key);
            // Only a level on the way is tried again with less access; a refusal of the last one
            // goes back to Section, which treats it on its own.
            if (result == ERROR_ACCESS_DENIED && i + 1 < names.size())
                result = Registry_Without_Links::Create_Level(parent, names[i], Walk_Access, key);
        }
        if (result != ERROR_SUCCESS) {
            // There are exactly i levels here, so the call matters when i is 0: it clears the root
            // set above.
            Close_Levels(i);
            return result;
        }
        if (i == 0 && names[0].find(L'\\') != std::wstring::npos)
            written_links.insert({root, names[0]});
        levels.push_back({names[i], std::move(key)});
    }
    current = levels.empty() ? root : levels.back().key.Get();
    return ERROR_SUCCESS;
}

void Reg_File_Importer::Section(const std::wstring &key, bool deletion)
{
    // Cleared first, so that after any early return below the values that follow are dropped
    // instead of landing in the previous key.
    current = nullptr;
    section_refused = false;
    current_name = key;
    if (Holds_Nul(key)) {
        // the registry would take the name up to its NUL: another key than the file names
        if (Count_Left_Out(not_written, key))
            Tell(L"A key whose name holds a NUL left out: ", Shown(key));
        return;
    }
    HKEY root = nullptr;
    std::wstring &path = section_path, merged;
    if (Legacy_Classes_Sections::Merged_Path(key, merged)) {
        // The view's own permission decides here, and Allowed is not asked: a file restricted to
        // the machine's classes may still have its old sections placed in the user's.
        if (restricted && !allowed_view) {
            if (Count_Left_Out(other_hive, key))
                Tell(L"A key of another hive than the file's left out: ", key);
            return;
        }
        Classes_Root::Copy target;
        if (!Legacy_Classes_Sections::Place(merged, deletion, target)) {
            classes_left_out.push_back(key);
            return;
        }
        root = target.hive;
        path = target.path;
    } else if (!Split_Root(key, root, path)) {
        if (Count_Left_Out(not_written, key))
            Tell(L"A key of no known root left out: ", key);
        return;
    } else if (!Allowed(root, path)) {
        if (Count_Left_Out(other_hive, key))
            Tell(L"A key of another hive than the file's left out: ", key);
        return;
    }
    // Tested on the final root and path, so a section named through the merged view is held back
    // as well.
    if (Is_Kept(root, path)) {
        ++kept;
        return;
    }
    // Noted before the outcome is known, because an opening that fails at a deep level may already
    // have created the levels above it.
    written_roots.insert(root);
    LONG result;
    if (deletion) {
        // the whole root is never removed; the keys opened for the last sections may be in it
        Close_Levels(0);
        std::vector<std::wstring> &names = section_names;
        const bool named = !path.empty() && Split_Levels(path, names);
        result = named ? Registry_Without_Links::Delete_Tree(root, path) : ERROR_BADKEY;
        // A deletion below a system link changes the hive behind that link, so the link is noted
        // for Flush. The names are still whole here, as only Open_Section joins them.
        const size_t joined = result == ERROR_SUCCESS ? System_Link_Depth(root, names) : 0;
        if (joined >= 2) {
            std::wstring link = names[0];
            for (size_t i = 1; i < joined; ++i)
                link += L"\\" + names[i];
            written_links.insert({root, link});
        }
        // A key that is already gone is what the deletion wanted, so it counts as written.
        if (result == ERROR_FILE_NOT_FOUND)
            result = ERROR_SUCCESS;
    } else {
        result = Open_Section(root, path);
    }
    if (result == Registry_Without_Links::LINK_MET) {
        if (Count_Left_Out(links_met, key))
            Tell(L"A key left out, a link stands on its way or in its place: ", key);
        return;
    }
    if (result == ERROR_ACCESS_DENIED && !deletion) {
        // a backup holds such a key by its name alone: left out only when it asks for more
        section_refused = true;
        return;
    }
    if (result != ERROR_SUCCESS) {
        if (Count_Left_Out(not_written, key))
            Tell(L"A key that could not be written, error " + std::to_wstring(result) + L": ", key);
        return;
    }
    ++sections_written;
}

void Reg_File_Importer::Value(const std::wstring &name, DWORD type, const BYTE *data, DWORD size)
{
    // This comes before the test of current, which is null for a refused section and would return
    // without counting the key.
    Refused_Section_Has_Content();
    if (!current)
        return;
    if (Holds_Nul(name)) {
        if (Count_Left_Out(not_written, current_name, &name))
            Tell(L"A value whose name holds a NUL left out: ", current_name + L" \"" + Shown(name) + L"\"");
        return;
    }
    LONG result = RegSetValueExW(current, name.c_str(), 0, type, data, size);
    if (result == ERROR_SUCCESS) {
        ++values_written;
        return;
    }
    if (Count_Left_Out(not_written, current_name, &name))
        Tell(L"A value that could not be written, error " + std::to_wstring(result) + L": ",
             current_name + L" \"" + name + L"\"");
}

void Reg_File_Importer::Delete_Value(const std::wstring &name)
{
    Refused_Section_Has_Content();
    if (!current)
        return;
    if (Holds_Nul(name)) {
        if (Count_Left_Out(not_written, current_name, &name))
            Tell(L"A value whose name holds a NUL is not deleted: ", current_name + L" \"" + Shown(name) + L"\"");
        return;
    }
    LONG result = RegDeleteValueW(current, name.c_str());
    // A value that was not there needs no deletion; neither outcome adds to values_written.
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND)
        return;
    if (Count_Left_Out(not_written, current_name, &name))
        Tell(L"A value that could not be deleted, error " + std::to_wstring(result) + L": ",
             current_name + L" \"" + name + L"\"");
}

// Each bad line counts, with no check for repeats, and current is left as it is, so later values
// still go to the open section. The log gets at most 200 characters of the line.
void Reg_File_Importer::Malformed(size_t line_number, const std::wstring &line)
{
    ++malformed;
    Tell(L"A line that cannot be read, left out: line " + std::to_wstring(line_number) + L": ", line.substr(0, 200));
}
