#pragma once
// Which folder a leftovers search may walk and delete in: the program's install folder,
// never a drive root, the Windows folder or anything in it, a Program Files or Common
// Files root, ProgramData or anything in its Microsoft folder, a recycle bin, the
// program's own folder, the profiles root, a profile or one of its known folders, nor a
// folder holding one of these; never a link, nor a folder reached through one. Folders are
// compared by what they are on the volume, not by how the path spells them.

#include <string>
#include <vector>

namespace Leftovers_Folder {
// The folders no search may take: the Windows folder and the shell and profile roots.
std::vector<std::wstring> Protected_Folders();
// True when folder (normalized, long names) may be searched against protected.
bool Is_Allowed(const std::wstring &folder, const std::vector<std::wstring> &protected_folders);
// The install folder of a program, in long names: its install location when it has one,
// else the folder of its uninstaller. Empty when that folder is refused or missing, or when
// it is or holds the folder of a program still installed (installed_folders).
std::wstring Choose(const std::wstring &install_location, const std::wstring &uninstall_command,
                    const std::vector<std::wstring> &protected_folders,
                    const std::vector<std::wstring> &installed_folders = {});
// The folders of every program the Uninstall keys still list, but the one under except_key.
std::vector<std::wstring> Installed_Folders(const std::wstring &except_key);
}
