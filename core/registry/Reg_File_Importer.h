#pragma once
// Writes what Reg_File_Reader reads of a backup into the registry. Each level of each section
// is opened or made as itself (Registry_Without_Links): a section that meets a link is left
// out, as is a line that cannot be read and a value the registry refuses; each is counted and
// logged, so that a restore is never told whole when it was not. Sections of the merged
// classes view go where Legacy_Classes_Sections puts them. A name holding a NUL, which the
// registry would cut into another name, is left out whole. A key or value left out counts
// once however many files name it: the user's own key is met again below HKEY_USERS.

#include <windows.h>
#include <atomic>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Reg_File_Reader.h"
#include "Registry_Key.h"

class Reg_File_Importer : public Reg_File_Reader::Sink {
public:
    // what every flush of a hive written goes through; a test puts a failing one in its place
    using Flusher = LONG(WINAPI *)(HKEY key);
    static void Set_Flusher(Flusher flusher);

    Reg_File_Importer() = default;
    ~Reg_File_Importer() override;
    Reg_File_Importer(const Reg_File_Importer &) = delete;
    Reg_File_Importer &operator=(const Reg_File_Importer &) = delete;

    // Imports the bytes of one file; false when they are no registry file (nothing written),
    // or when run was cleared inside the file (the rest of it not written). The counts add
    // up over the files imported, a key or value left out by several of them counted once.
    bool Import(const char *bytes, size_t size, const std::atomic<bool> *run = nullptr);
    // Puts every hive written to on the disk, the user's classes (a hive of their own behind
    // the system's link) included; false when one could not be.
    bool Flush();

    // What the files imported next may write: sections of root, below the key below ("" for
    // the whole root), and of the merged classes view when view is set. Any other section is
    // left out and counted (Other_Hive). Allow_All lifts it.
    void Restrict_To(HKEY root, const std::wstring &below, bool view);
    void Allow_All();
    // A key the files imported next leave as it is now: a section of it or below it writes
    // nothing, and is counted (Kept), not told left out.
    void Keep(HKEY root, const std::wstring &key);

    // sections left out because a link stood on their way or in their place
    size_t Links_Met() const { return links_met; }
    // lines that could not be read, and the values or sections the registry refused
    size_t Malformed() const { return malformed; }
    size_t Not_Written() const { return not_written; }
    // sections of a root the file may not write
    size_t Other_Hive() const { return other_hive; }
    // sections of a key kept as it is
    size_t Kept() const { return kept; }
    // everything left out but the classes sections (those have a text of their own)
    size_t Left_Out() const { return links_met + malformed + not_written + other_hive; }
    // sections of the merged classes view left out, by their names in the file
    const std::vector<std::wstring> &Classes_Left_Out() const { return classes_left_out; }
    size_t Sections_Written() const { return sections_written; }
    size_t Values_Written() const { return values_written; }

private:
    void Section(const std::wstring &key, bool deletion) override;
    void Value(const std::wstring &name, DWORD type, const BYTE *data, DWORD size) override;
    void Delete_Value(const std::wstring &name) override;
    void Malformed(size_t line_number, const std::wstring &line) override;
    bool Stop_Requested() override;

    // the open levels of the last section, kept for the next one below the same keys
    struct Level {
        std::wstring name; // one level, or the levels of a link the system keeps
        Registry_Key key;
    };
    LONG Open_Section(HKEY root, const std::wstring &path);
    void Close_Levels(size_t keep);
    void Tell(const std::wstring &what, const std::wstring &detail);
    bool Allowed(HKEY root, const std::wstring &path) const;
    bool Is_Kept(HKEY root, const std::wstring &path) const;
    // how many leading levels of names are a link the system keeps, asked once for the many
    // sections below the same levels
    size_t System_Link_Depth(HKEY root, const std::vector<std::wstring> &names);
    void Refused_Section_Has_Content();
    // counts what was left out (a key, or a value of it when value is given) unless an earlier
    // section or file left the same out; false, and nothing told, when it was
    bool Count_Left_Out(size_t &count, const std::wstring &key, const std::wstring *value = nullptr);

    HKEY levels_root = nullptr;
    std::vector<Level> levels;
    // the section's key, a view of its last level (or of its root), null while its values are
    // left out
    HKEY current = nullptr;
    std::wstring current_name;
    // kept from section to section, so their strings are written over, not made anew
    std::wstring section_path;
    std::vector<std::wstring> section_names;
    HKEY asked_root = nullptr;
    std::vector<std::wstring> asked_levels;
    size_t asked_depth = 0;
    // the section's key is there but closed to this token (as the system keeps some even from
    // an administrator): its header alone asks nothing, a value or deletion below it is left out
    bool section_refused = false;
    std::set<HKEY> written_roots;
    // the system's links written through, each the door to a hive of its own
    std::set<std::pair<HKEY, std::wstring>> written_links;
    const std::atomic<bool> *run = nullptr;
    bool restricted = false;
    HKEY allowed_root = nullptr;
    std::wstring allowed_below;
    bool allowed_view = false;
    size_t other_hive = 0;
    std::vector<std::pair<HKEY, std::wstring>> kept_keys;
    size_t kept = 0;
    size_t links_met = 0;
    size_t malformed = 0;
    size_t not_written = 0;
    size_t told = 0;
    size_t sections_written = 0;
    size_t values_written = 0;
    std::vector<std::wstring> classes_left_out;
    // what was left out, by ARegistry::Same_Key_Name, with "" for a key itself or the value's
    // name in quotes
    std::set<std::pair<std::wstring, std::wstring>> left_out_names;
    std::wstring user_sid;
    bool sid_read = false;
};
