#pragma once
// The scan history's entries as the history pane lists them: the names of the subkeys of the
// product key's History key, in the order the registry gives them.

#include <string>
#include <vector>

namespace History_Entries {
// every entry's whole name (one cut by a NUL is skipped and told); false, with names left as
// they are, when the History key cannot be opened
bool Names(std::vector<std::wstring> &names);
}
