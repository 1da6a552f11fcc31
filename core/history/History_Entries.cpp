#include "History_Entries.h"

#include <windows.h>
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

namespace History_Entries {

bool Names(std::vector<std::wstring> &names)
{
    const std::wstring path = Product_Settings::Subkey_Path(Product_Settings::History) + L"\\";
    Registry_Key key;
    // reading is all the pane does
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    Registry_Names entries(key.Get(), Registry_Names::Subkeys);
    if (entries.Error() != ERROR_SUCCESS)
        return false;
    names.clear();
    // an entry that cannot be read is passed over, the next one follows
    while (entries.Next_Readable())
        names.push_back(entries.Name());
    return true;
}

} // namespace History_Entries
