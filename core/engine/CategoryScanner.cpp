#include "CategoryScanner.h"

#include <cwchar>
#include <memory>
#include <string>
#include <unordered_set>
#include "AExtensionExplorer.h"
#include "AKey_Descr_App_Path.h"
#include "AKey_Descr_Aplication_Events.h"
#include "AKey_Descr_CLSID.h"
#include "AKey_Descr_CLSID_Ext.h"
#include "AKey_Descr_Common.h"
#include "AKey_Descr_Extension.h"
#include "AKey_Descr_Font.h"
#include "AKey_Descr_Help.h"
#include "AKey_Descr_Shared_DLL.h"
#include "AKey_Descr_Startup.h"
#include "AKey_Ie_Url_History.h"
#include "AKey_Invalid_Interface.h"
#include "AKey_Invalid_Typelib.h"
#include "AKey_Mru_List.h"
#include "AKey_Start_Menu.h"
#include "AKey_Uninstall_Entries.h"
#include "AKey_Win_Services.h"
#include "ARegistry.h"
#include "Bug_Report.h"
#include "CantDeleteList.h"
#include "Main_Window_Messages.h"
#include "IgnoreList.h"

namespace {
// every character of the text, an embedded null too: what AString's equality compares
std::wstring Whole_Text(const AString &text)
{
    return std::wstring(text.text ? text.text : L"", text.text ? static_cast<size_t>(text.length) : 0);
}

// Subtrees of AppEvents that hold no sound entries of their own; matched exactly.
const wchar_t *const App_Events_Exclusions[] = {
    L"CLSID", L"Quillmark Hivekeeper", L"Printers", L"Fonts", L"AppPaths", L"SharedDlls", L"Run",
    L"Uninstall", L"VirtualStore", L"Nero 8", L"MSConfig", L"Microsoft", L"Classes"};

bool Is_Excluded_Event_Key(const AString &name)
{
    for (const wchar_t *excluded : App_Events_Exclusions) {
        if (name == excluded)
            return true;
    }
    return false;
}

// Frees the raw entries of an enumeration however the procedure ends. The list doubles
// when full: a key of many thousands of values must not cost a copy per 16 of them.
template <typename T> class Owned_Entries {
public:
    Owned_Entries() : list(16, true) {}
    ~Owned_Entries() { Free(); }
    void Free()
    {
        for (int i = 0; i < list.count; ++i)
            delete list.items[i];
        list.Clear();
    }
    // takes over every entry of the other list, which keeps those it could not hand over
    void Take_From(Owned_Entries &other)
    {
        for (int i = 0; i < other.list.count; ++i) {
            list.Append(other.list.items[i]);
            other.list.items[i] = nullptr;
        }
        other.list.Clear();
    }
    Owned_Entries(const Owned_Entries &) = delete;
    Owned_Entries &operator=(const Owned_Entries &) = delete;
    AList<T *> list;
};

bool No_Filter(AKey_Descr &)
{
    return true;
}

typedef std::vector<std::shared_ptr<Extension_Key_Read>> Key_Reads;

// the read that the records of the kept entry share, made when the first asks for it
std::shared_ptr<Extension_Key_Read> Shared_Read(Key_Reads &reads, int index)
{
    std::shared_ptr<Extension_Key_Read> &read = reads[static_cast<size_t>(index)];
    if (!read)
        read = std::make_shared<Extension_Key_Read>();
    return read;
}

// A FileExts entry is judged by its file association record and its Explorer record:
// both get one read of the key. Records of other kinds share nothing.
template <typename Record> void Share_Key_Read(Record &, Key_Reads &, int) {}

void Share_Key_Read(AExtensionExplorer &record, Key_Reads &reads, int index)
{
    record.shared_read = Shared_Read(reads, index);
}

void Share_Key_Read(AKey_Descr_Extension &record, Key_Reads &reads, int index)
{
    if (record.hive == HKEY_CURRENT_USER)
        record.shared_read = Shared_Read(reads, index);
}
}

struct CategoryScanner::Kept_Subkeys {
    HKEY root;
    std::wstring path;
    bool enumerated = false;
    bool opened = false;
    Owned_Entries<AKey_Descr_Common> entries;
    // one per entry: the key read its records share
    Key_Reads reads;
};

// What the startup keys read so far put into one target list: the records the sets were
// taken from, so that the next key adds only the records appended since, and a list
// emptied or changed in between is read again whole. The last record is known by its name
// and command as well: a record put in where a freed one was may get the freed one's address.
struct CategoryScanner::Startup_Seen {
    const AList<AKey_Descr *> *target = nullptr;
    int counted = 0;
    AKey_Descr *last = nullptr;
    std::wstring last_name, last_data;
    std::unordered_set<std::wstring> names, data;

    bool Still_Last(const AList<AKey_Descr *> &list) const
    {
        AKey_Descr *record = list.items[counted - 1];
        return record == last && Whole_Text(record->name) == last_name && Whole_Text(record->value_data) == last_data;
    }
    // the list as far as the sets hold it
    void Mark(const AList<AKey_Descr *> &list)
    {
        counted = list.count;
        last = counted > 0 ? list.items[counted - 1] : nullptr;
        last_name = last ? Whole_Text(last->name) : std::wstring();
        last_data = last ? Whole_Text(last->value_data) : std::wstring();
    }
};

CategoryScanner::CategoryScanner(ARegistry *registry, IgnoreList *ignore_list, CantDeleteList *cant_delete_list,
                                 AsLanguage_Manager *language)
    : registry(registry), language(language), ignore_list(ignore_list), run(nullptr),
      cant_delete_list(cant_delete_list), main_window(nullptr), failures(0)
{
}

CategoryScanner::~CategoryScanner() = default;

void CategoryScanner::Keep_Subkeys(HKEY root, const wchar_t *key_path)
{
    if (Find_Kept(root, key_path))
        return;
    std::unique_ptr<Kept_Subkeys> entry(new Kept_Subkeys);
    entry->root = root;
    entry->path = key_path;
    kept.push_back(std::move(entry));
}

void CategoryScanner::Forget_Kept_Subkeys()
{
    kept.clear();
    startup_seen.reset();
}

CategoryScanner::Startup_Seen &CategoryScanner::Seen_In(const AList<AKey_Descr *> &target)
{
    if (!startup_seen)
        startup_seen.reset(new Startup_Seen);
    Startup_Seen &seen = *startup_seen;
    if (seen.target != &target || target.count < seen.counted || (seen.counted > 0 && !seen.Still_Last(target))) {
        seen.names.clear();
        seen.data.clear();
        seen.target = &target;
        seen.counted = 0;
    }
    for (; seen.counted < target.count; ++seen.counted) {
        seen.names.insert(Whole_Text(target.At(seen.counted)->name));
        seen.data.insert(Whole_Text(target.At(seen.counted)->value_data));
    }
    seen.Mark(target);
    return seen;
}

CategoryScanner::Kept_Subkeys *CategoryScanner::Find_Kept(HKEY root, const wchar_t *key_path)
{
    for (const std::unique_ptr<Kept_Subkeys> &entry : kept) {
        if (entry->root == root && entry->path == key_path)
            return entry.get();
    }
    return nullptr;
}

bool CategoryScanner::Is_Skipped(AKey_Descr *record, Skip_Tests skip)
{
    if (skip == Skip_Ignored_And_Cant_Delete && ignore_list && ignore_list->Contains(record))
        return true;
    return cant_delete_list && cant_delete_list->IsInCantDeleteList(record);
}

template <typename Record, typename Filter>
bool CategoryScanner::Scan_Common(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target, bool values,
                                  Filter filter, Skip_Tests skip, bool startup)
{
    AKey_Descr *last_built = nullptr;
    // outside the try: the record that a failure names is still there when it is reported
    std::unique_ptr<AKey_Descr> record;
    try {
        Owned_Entries<AKey_Descr_Common> raw;
        Kept_Subkeys *shared = values ? nullptr : Find_Kept(root, key_path);
        bool opened;
        if (shared) {
            if (!shared->enumerated) {
                // what a failed first try left is read again
                shared->entries.Free();
                shared->opened = registry->Enum_Subkeys(root, key_path, raw.list);
                shared->entries.Take_From(raw);
                shared->reads.assign(static_cast<size_t>(shared->entries.list.count), nullptr);
                shared->enumerated = true;
            }
            opened = shared->opened;
        } else {
            opened = values ? registry->Enum_Values(root, key_path, raw.list)
                            : registry->Enum_Subkeys(root, key_path, raw.list);
        }
        if (!opened)
            return false;
        const AList<AKey_Descr_Common *> &entries = shared ? shared->entries.list : raw.list;
        // the names and value data already in the target list: one look-up per entry
        // instead of a pass over the list, which a key of many values made quadratic
        Startup_Seen *seen = startup ? &Seen_In(target) : nullptr;
        if (seen) {
            // room for every entry at once rather than a rehash each time a set fills
            seen->names.reserve(seen->names.size() + static_cast<size_t>(entries.count));
            seen->data.reserve(seen->data.size() + static_cast<size_t>(entries.count));
        }
        for (int i = 0; i < entries.count; ++i) {
            // a startup key is always read to its end
            if (!startup && !Running())
                break;
            // the filters write into the entry: a kept one stays as enumerated for the next reader
            AKey_Descr_Common *entry = entries.At(i);
            std::unique_ptr<AKey_Descr_Common> copy;
            if (shared) {
                copy.reset(new AKey_Descr_Common(*entry));
                entry = copy.get();
            }
            if (!filter(*entry))
                continue;
            Record *built = new Record(*entry);
            record.reset(built);
            last_built = built;
            if (shared)
                Share_Key_Read(*built, shared->reads, i);
            bool drop = Is_Skipped(record.get(), skip);
            if (!drop && startup) {
                // the name goes in when new; it comes out again when the command was seen before
                auto name = seen->names.insert(Whole_Text(record->name));
                drop = !name.second || !seen->data.insert(Whole_Text(record->value_data)).second;
                if (drop && name.second)
                    seen->names.erase(name.first);
            }
            if (drop) {
                last_built = nullptr;
                record.reset();
                continue;
            }
            target.Append(record.get());
            record.release();
            last_built = nullptr;
        }
        if (seen)
            seen->Mark(target);
        return true;
    } catch (...) {
        // what the sets hold may no longer be what the list holds
        if (startup)
            startup_seen.reset();
        LogProblem(root, key_path, last_built);
        return false;
    }
}

bool CategoryScanner::Scan_CLSID(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return raw.name != L"CLSID" && Read_Inproc_Server(raw); };
    return Scan_Common<AKey_Descr_CLSID>(root, key_path, target, false, filter, Skip_Cant_Delete_Only, false);
}

bool CategoryScanner::Scan_CLSID_Ext(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return Read_Clsid_Reference(raw); };
    return Scan_Common<AKey_Descr_CLSID_Ext>(root, key_path, target, false, filter, Skip_Cant_Delete_Only, false);
}

bool CategoryScanner::Scan_Fonts(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return Has_Value_Data(raw); };
    return Scan_Common<AKey_Descr_Font>(root, key_path, target, true, filter, Skip_Ignored_And_Cant_Delete, false);
}

bool CategoryScanner::Scan_App_Paths(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Descr_App_Path>(root, key_path, target, false, No_Filter, Skip_Ignored_And_Cant_Delete,
                                            false);
}

bool CategoryScanner::Scan_Help(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Descr_Help>(root, key_path, target, true, No_Filter, Skip_Ignored_And_Cant_Delete, false);
}

bool CategoryScanner::Scan_Startup(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Descr_Startup>(root, key_path, target, true, No_Filter, Skip_Ignored_And_Cant_Delete,
                                           true);
}

bool CategoryScanner::Scan_File_Exts(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AExtensionExplorer>(root, key_path, target, false, No_Filter, Skip_Ignored_And_Cant_Delete,
                                           false);
}

bool CategoryScanner::Scan_Shared_Dlls(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Descr_Shared_DLL>(root, key_path, target, true, No_Filter, Skip_Ignored_And_Cant_Delete,
                                              false);
}

bool CategoryScanner::Scan_File_Associations(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return Not_Wildcard(raw); };
    return Scan_Common<AKey_Descr_Extension>(root, key_path, target, false, filter, Skip_Ignored_And_Cant_Delete,
                                             false);
}

bool CategoryScanner::Scan_Uninstall(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return Read_Uninstall_Command(raw); };
    return Scan_Common<AKey_Uninstall_Entries>(root, key_path, target, false, filter, Skip_Ignored_And_Cant_Delete,
                                               false);
}

bool CategoryScanner::Scan_Interfaces(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Invalid_Interface>(root, key_path, target, false, No_Filter,
                                               Skip_Ignored_And_Cant_Delete, false);
}

bool CategoryScanner::Scan_TypeLibs(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Invalid_Typelib>(root, key_path, target, false, No_Filter, Skip_Ignored_And_Cant_Delete,
                                             false);
}

bool CategoryScanner::Scan_MRU(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return Read_Mru_Order(raw); };
    return Scan_Common<AKey_Mru_List>(root, key_path, target, false, filter, Skip_Ignored_And_Cant_Delete, false);
}

bool CategoryScanner::Scan_IE_URLs(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Ie_Url_History>(root, key_path, target, true, No_Filter, Skip_Ignored_And_Cant_Delete,
                                            false);
}

bool CategoryScanner::Scan_Services(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    auto filter = [](AKey_Descr &raw) { return Read_Image_Path(raw); };
    return Scan_Common<AKey_Win_Services>(root, key_path, target, false, filter, Skip_Ignored_And_Cant_Delete,
                                          false);
}

bool CategoryScanner::Scan_Start_Menu(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_Common<AKey_Start_Menu>(root, key_path, target, false, No_Filter, Skip_Ignored_And_Cant_Delete,
                                        false);
}

bool CategoryScanner::Scan_App_Events(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target)
{
    return Scan_App_Events_At(root, key_path, target, 0);
}

bool CategoryScanner::Scan_App_Events_At(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target, int depth)
{
    // The user can write this tree, and a registry link can make it a loop: its own
    // schemes are a few levels deep, so deeper keys are not read.
    if (depth > App_Events_Depth)
        return true;
    AKey_Descr *last_built = nullptr;
    std::unique_ptr<AKey_Descr_Aplication_Events> copy;
    try {
        Owned_Entries<AKey_Descr_Common> raw;
        if (!registry->Enum_Subkeys(root, key_path, raw.list))
            return false;
        for (int i = 0; i < raw.list.count && Running(); ++i) {
            AKey_Descr_Common *entry = raw.list.At(i);
            if (Is_Excluded_Event_Key(entry->name))
                continue;
            std::unique_ptr<AKey_Descr_Aplication_Events> key_record(new AKey_Descr_Aplication_Events(*entry));
            last_built = nullptr;
            {
                Owned_Entries<AKey_Descr_Aplication_Events> value_records;
                key_record->List_Values(value_records.list);
                for (int j = 0; j < value_records.list.count; ++j) {
                    copy.reset(new AKey_Descr_Aplication_Events(*value_records.list.At(j)));
                    last_built = copy.get();
                    if (!Is_Sound_Entry(*copy) || Is_Skipped(copy.get(), Skip_Ignored_And_Cant_Delete)) {
                        last_built = nullptr;
                        copy.reset();
                        continue;
                    }
                    target.Append(copy.get());
                    copy.release();
                    last_built = nullptr;
                }
            }
            last_built = nullptr;
            Scan_App_Events_At(root, entry->key_path.c_str(), target, depth + 1);
        }
        return true;
    } catch (...) {
        LogProblem(root, key_path, last_built);
        return false;
    }
}

AString CategoryScanner::Problem_Text(HKEY root, const wchar_t *key_path, AKey_Descr *record)
{
    wchar_t number[16];
    swprintf(number, 16, L"%x", static_cast<unsigned>(AKey_Descr::Hive_To_Number(root)));
    AString text = AString(L"Hive: ") + number + L"; Key path: " + (key_path ? key_path : L"");
    if (record) {
        try {
            text = text + L"; Current key name: " + record->name;
            text = text + L"; Current key path: " + record->key_path;
            text = text + L"; Current key value: " + record->value_data;
            swprintf(number, 16, L"%d", record->value_type);
            text = text + L"; Current key value type: " + number;
        } catch (...) {
            // what was built so far is still worth reporting
        }
    }
    return text + L"\r\n";
}

void CategoryScanner::LogProblem(HKEY root, const wchar_t *key_path, AKey_Descr *record)
{
    // reported, and the scan goes on with the next call
    ++failures;
    AString text = Problem_Text(root, key_path, record);
    if (Show_Bug_Report(language, text) == Bug_Report_Close_Program && main_window)
        PostMessageW(main_window, WM_EXTERNAL_EXIT, 0, 0);
}
