#include "FolderRemoval.h"

#include <windows.h>
#include <utility>
#include <vector>
#include "Checked_Removal.h"
#include "InstallerNames.h"
#include "Kernel_Handle.h"

namespace FolderRemoval {

namespace {
using Checked_Removal::Kind;

enum class Folder_State { Missing, Plain, Link };

// A folder opened as itself: Plain only when it is no link and none lies on the way to it.
Folder_State State_Of(const std::wstring &folder)
{
    Kernel_Handle entry(Checked_Removal::Open_Entry(folder, FILE_READ_ATTRIBUTES));
    if (!entry)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                   ? Folder_State::Missing
                   : Folder_State::Link;
    FILE_BASIC_INFO basic = {};
    bool plain = GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
                 (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                 !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                 Checked_Removal::Is_Named_By(entry.Get(), folder);
    return plain ? Folder_State::Plain : Folder_State::Link;
}

// The folder's own path on its volume, so the checks below it compare with what it is.
std::wstring Real_Path(const std::wstring &folder)
{
    Kernel_Handle entry(Checked_Removal::Open_Entry(folder, FILE_READ_ATTRIBUTES));
    if (!entry)
        return std::wstring();
    std::wstring path = Checked_Removal::Final_Path(entry.Get(), folder);
    entry.Close();
    return path;
}
}

void DeleteFolderTree(const std::wstring &path)
{
    // The user may have made the folder deeper than the thread's stack takes: the walk keeps
    // its own stack, bounded; what lies deeper stays, and so do the folders holding it.
    struct Level {
        std::wstring folder; // ends in a backslash
        std::vector<std::pair<std::wstring, DWORD>> entries; // name, attributes
        size_t next = 0;
    };
    auto enter = [](const std::wstring &folder, std::vector<Level> &levels) {
        std::wstring plain = folder;
        if (!plain.empty() && plain.back() == L'\\')
            plain.pop_back();
        if (State_Of(plain) != Folder_State::Plain)
            return;
        Level level;
        level.folder = folder;
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileExW(Checked_Removal::Literal_Path(folder + L"*").c_str(), FindExInfoBasic,
                                         &entry, FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..")
                    level.entries.emplace_back(name, entry.dwFileAttributes);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        levels.push_back(std::move(level));
    };
    std::vector<Level> levels;
    enter(path, levels);
    while (!levels.empty()) {
        Level &top = levels.back();
        if (top.next == top.entries.size()) {
            std::wstring folder = top.folder;
            folder.pop_back();
            levels.pop_back();
            Checked_Removal::Remove(folder, Kind::Folder, false);
            continue;
        }
        const std::wstring full = top.folder + top.entries[top.next].first;
        const DWORD attributes = top.entries[top.next++].second;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            Checked_Removal::Remove(full, Kind::Link, false); // the link goes, its target stays
        else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            Checked_Removal::Remove(full, Kind::File, false);
        else if (levels.size() < Checked_Removal::Walk_Depth_Limit)
            enter(full + L"\\", levels);
    }
}

void Remove_Data_Folder(const std::wstring &app_data)
{
    std::wstring base = Real_Path(app_data);
    if (base.empty())
        return;
    std::wstring maker = base + InstallerNames::Maker_Folder;
    std::wstring data = base + InstallerNames::Data_Folder;
    Folder_State maker_state = State_Of(maker);
    if (maker_state == Folder_State::Link) {
        Checked_Removal::Remove(maker, Kind::Link, false);
        return;
    }
    if (maker_state == Folder_State::Missing)
        return;
    Folder_State data_state = State_Of(data);
    if (data_state == Folder_State::Link)
        Checked_Removal::Remove(data, Kind::Link, false);
    else if (data_state == Folder_State::Plain)
        DeleteFolderTree(data + L"\\");
    // the maker's folder goes only when nothing else of the maker lives in it
    Checked_Removal::Remove(maker, Kind::Folder, false);
}

}
