// The counts of one history entry: what a scan found, cleaned and ignored by category, as
// stored under the product's history key.

#include "ARegistry.h"

#include <string>
#include "Product_Settings.h"
#include "Registry_Key.h"

namespace {
// A name's position is its category number and fixes where its counts sit in numbers, so
// reordering the names would load stored counts into other categories.
const wchar_t *const HISTORY_CATEGORIES[AHistory_Counts::CATEGORY_COUNT] = {
    L"ActiveX_COM_OLE", L"Application_Paths", L"Empty_Registry_Keys", L"File_Associations",
    L"Font_Entries",    L"Help_Files",        L"Path_References",     L"Shared_DLL_Files",
    L"Windows_Startup_Entries", L"Uninstall_Entries", L"Invalid_Interface", L"Invalid_Typelib",
    L"Mru_List",        L"Ie_Url_History",    L"Win_Services",        L"Start_Menu"};
}

AHistory_Counts::AHistory_Counts(const int source[48])
{
    for (int i = 0; i < 48; ++i)
        numbers[i] = source[i];
    // The totals follow the 48 counts: member 1 adds slots 1, 4, 7 up to 46 into slot 49.
    for (int member = 0; member < 3; ++member) {
        int total = 0;
        for (int category = 0; category < CATEGORY_COUNT; ++category)
            total += numbers[category * 3 + member];
        numbers[48 + member] = total;
    }
}

// Member 0 is the bare category name, 1 adds _c and 2 adds _i: category 3, member 2 gives
// File_Associations_i.
std::wstring AHistory_Counts::Value_Name(int category, int member)
{
    if (category < 0 || category >= CATEGORY_COUNT || member < 0 || member > 2)
        return std::wstring();
    std::wstring name = HISTORY_CATEGORIES[category];
    if (member == 1)
        return name == L"Ie_Url_History" ? L"Ie_Url_Historyt_c" : name + L"_c"; // the stored name, typo and all
    if (member == 2)
        return name + L"_i";
    return name;
}

AHistory_Counts *AHistory_Counts::Read(const wchar_t *entry)
{
    // Starting from zeros means a missing key or an unreadable value counts as 0, so the caller
    // cannot tell a missing entry from one that holds only zeros.
    int numbers[48] = {0};
    std::wstring path = Product_Settings::Subkey_Path(Product_Settings::History) + L"\\" + (entry ? entry : L"");
    Registry_Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS) {
        for (int category = 0; category < CATEGORY_COUNT; ++category)
            for (int member = 0; member < 3; ++member) {
                DWORD value = 0;
                if (ReadDwordValue(key.Get(), Value_Name(category, member).c_str(), value))
                    numbers[category * 3 + member] = static_cast<int>(value);
            }
        key.Close();
    }
    // The caller owns the result. Totals are not read from the registry: the constructor adds them
    // up again from the 48 counts.
    return new AHistory_Counts(numbers);
}
