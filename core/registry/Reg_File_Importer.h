#pragma once
// Writes what Reg_File_Reader reads of a backup into the registry. Each level of each section
// is opened or made as itself (Registry_Without_Links): a section that meets a link is left
// out, as is a line that cannot be read and a value the registry refuses; each is counted and
// logged, so that a restore is never told whole when it was not. Sections of the merged
// classes view go where Legacy_Classes_Sections puts them.

#include <windows.h>
#include <set>
#include <string>
#include <vector>
#include "Reg_File_Reader.h"

class Reg_File_Importer : private Reg_File_Reader::Sink {
public:
    Reg_File_Importer() = default;
    ~Reg_File_Importer() override;
    Reg_File_Importer(const Reg_File_Importer &) = delete;
    Reg_File_Importer &operator=(const Reg_File_Importer &) = delete;

    // Imports the bytes of one file whole; false when they are no registry file (nothing
    // written). The counts add up over the files imported.
    bool Import(const char *bytes, size_t size);
    // Puts every root written to on the disk; false when one could not be.
    bool Flush();

    // sections left out because a link stood on their way or in their place
    size_t Links_Met() const { return links_met; }
    // lines that could not be read, and the values or sections the registry refused
    size_t Malformed() const { return malformed; }
    size_t Not_Written() const { return not_written; }
    // everything left out but the classes sections (those have a text of their own)
    size_t Left_Out() const { return links_met + malformed + not_written; }
    // sections of the merged classes view left out, by their names in the file
    const std::vector<std::wstring> &Classes_Left_Out() const { return classes_left_out; }
    size_t Sections_Written() const { return sections_written; }
    size_t Values_Written() const { return values_written; }

private:
    void Section(const std::wstring &key, bool deletion) override;
    void Value(const std::wstring &name, DWORD type, const BYTE *data, DWORD size) override;
    void Delete_Value(const std::wstring &name) override;
    void Malformed(size_t line_number, const std::wstring &line) override;

    // the open levels of the last section, kept for the next one below the same keys
    struct Level {
        std::wstring name; // one level, or the two of a link the system keeps
        HKEY key;
    };
    LONG Open_Section(HKEY root, const std::wstring &path);
    void Close_Levels(size_t keep);
    void Tell(const std::wstring &what, const std::wstring &detail);

    HKEY levels_root = nullptr;
    std::vector<Level> levels;
    HKEY current = nullptr; // the section's key, null while its values are left out
    std::wstring current_name;
    std::set<HKEY> written_roots;
    size_t links_met = 0;
    size_t malformed = 0;
    size_t not_written = 0;
    size_t told = 0;
    size_t sections_written = 0;
    size_t values_written = 0;
    std::vector<std::wstring> classes_left_out;
};
