#pragma once
// A folder only SYSTEM and the Administrators can write. It is made with its own protected
// access list, and checked (owner, access list, no link on the way or at the end) before the
// elevated program writes into it or trusts what it holds. The descriptor is made and read
// through two virtual calls, so a test can stand in where the system keeps none.

#include <windows.h>
#include <string>

class Protected_Folder {
public:
    // Owned by the Administrators; full control for SYSTEM and the Administrators, for the
    // folder and all below it; nothing inherited from a folder users may write.
    static constexpr const wchar_t *Admin_Only_Sddl = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

    virtual ~Protected_Folder() = default;
    // The one the program uses: the system's own descriptors.
    static Protected_Folder &System();

    // Makes the folder (one level) with that descriptor; false when it could not be made,
    // also when something of that name is there already.
    bool Create(const std::wstring &path);
    // True when path names a plain folder, reached without a link, whose descriptor is
    // admin-only (Is_Admin_Only); where the system keeps no access lists (Wine), the first
    // two alone. why: the reason of a refusal, for the log.
    bool Check(const std::wstring &path, std::wstring &why);
    // Owner the Administrators or SYSTEM; a protected access list (nothing inherited) in
    // which no entry lets anyone else write, delete, or change the list or the owner.
    static bool Is_Admin_Only(PSECURITY_DESCRIPTOR descriptor, std::wstring &why);

    // Where a file lies, for Is_Admin_Written: the file or the folder that holds it (in which a
    // file put beside it is loaded or run too), or a folder further up; or a registry key (each
    // level of a key's path, whose writer could replace what is below it).
    enum class Place { File_Or_Its_Folder, Folder_Above, Key };
    // Owner SYSTEM, the Administrators or TrustedInstaller, and no access entry that lets
    // anyone else change it: for the file and its folder nothing that writes, adds, deletes
    // or changes the rights; for a folder further up nothing that deletes, renames or
    // replaces what it holds, or changes its rights (adding a folder of one's own is harmless);
    // for a key nothing that sets a value, adds a subkey or link, deletes it or changes its rights.
    static bool Is_Admin_Written(PSECURITY_DESCRIPTOR descriptor, Place place, std::wstring &why);
    // A program or DLL the elevated program is to run or load, opened for reading and held
    // against writes, renames and deletes while the handle is open (the loader may still
    // read and map it), when the file and every folder above it up to the root are plain
    // entries reached without a link and Is_Admin_Written; where the system keeps no access
    // lists (Wine), the first alone. INVALID_HANDLE_VALUE with the reason in why otherwise.
    HANDLE Open_Admin_Written_File(const std::wstring &path, std::wstring &why);
    // A folder a program run elevated may load a library from: one that is there, a plain
    // folder reached without a link, written as the folder of such a file is (nobody else may
    // add a file in it) and every folder above it Is_Admin_Written; where the system keeps no
    // access lists (Wine), the first alone. False with the reason in why otherwise.
    bool Is_Admin_Written_Folder(const std::wstring &path, std::wstring &why);

    // A new file (never one that is there, nor a link) for writing, checked to be the one
    // path names; INVALID_HANDLE_VALUE when that fails.
    static HANDLE Create_New_File(const std::wstring &path);
    // An existing plain file (never a link, none on the way) for reading, held against
    // writes, renames and deletes while the handle is open; INVALID_HANDLE_VALUE otherwise.
    static HANDLE Open_Held_File(const std::wstring &path);
    // The folder itself, opened without following a link, checked to be the one path names
    // and held against renames while open (so no folder on its way can be swapped either).
    static HANDLE Open_Held_Folder(const std::wstring &path);

private:
    // entry (the file or folder path names, open) and each folder above it up to the root
    bool Is_Admin_Written_Up_To_Root(HANDLE entry, const std::wstring &path, bool file, std::wstring &why);

protected:
    // Windows keeps an access list on every file; Wine makes one up from the Unix mode.
    virtual bool Keeps_Access_Lists() const;
    virtual bool Create_With(const std::wstring &path, const wchar_t *sddl);
    // The owner and access list of the open folder (LocalFree), or nullptr.
    virtual PSECURITY_DESCRIPTOR Read_Descriptor(HANDLE folder, const std::wstring &path);
};
