#pragma once
// Protected folders as Windows keeps them, where Wine keeps no access list of a file (it
// shows one made from the Unix mode, owned by the user): a folder made through this one
// reads back the descriptor it was made with; any other shows what the system shows, or
// the descriptor a test gives it.

#include <map>
#include <string>
#include <vector>
#include "Protected_Folder.h"

class Stand_In_Protected_Folder : public Protected_Folder {
public:
    // the SDDL texts the folders were asked to be made with, in order
    std::vector<std::wstring> asked;
    // From now on the folder reads back this descriptor.
    void Set_Descriptor(const std::wstring &path, const std::wstring &sddl);
    // The file, the folder holding it, each folder further up and its drive's root read back
    // these, as Windows would show a program's place.
    void Set_Path_Descriptors(const std::wstring &file, const std::wstring &file_sddl, const std::wstring &folder_sddl,
                              const std::wstring &above_sddl, const std::wstring &root_sddl);
    // when set, folders made from now on read back this descriptor instead of the one asked
    std::wstring made_as;

protected:
    // it stands for Windows, which keeps them
    bool Keeps_Access_Lists() const override { return true; }
    bool Create_With(const std::wstring &path, const wchar_t *sddl) override;
    PSECURITY_DESCRIPTOR Read_Descriptor(HANDLE folder, const std::wstring &path) override;

private:
    static std::wstring Key(const std::wstring &path);
    std::map<std::wstring, std::wstring> descriptors;
};
