/*
 * Builds the wording the application manager page shows from plain inputs: program details,
 * questions before optimizing or restoring, the report of entries not deleted and a menu caption.
 * Labels and joining words come from the language tables by number, or ready-made from the caller.
 * The functions keep no state between calls, and several share one helper that turns a list of
 * names into running text. The tweak table and the percent calculation stand apart from the
 * wording.
 */
#include "App_Manager_Texts.h"

#include "AUninstall_Entry.h"
#include "AsLanguage_Manager.h"
#include "Tweak_Table.h"
#include "resource.h"
#include "Text_Ids.h"

namespace App_Manager_Texts {

// Ties each check box to its tweak. With fewer than ten rows this still compiles and leaves zeroed
// pairs at the end, so change the size along with the rows.
const Tweak_Box TWEAK_BOXES[10] = {
    {IDC_AM_TWEAK_GENERAL, TWEAK_GENERAL},         {IDC_AM_TWEAK_PROGRAM_CLOSING, TWEAK_PROGRAM_CLOSING},
    {IDC_AM_TWEAK_PROGRAM_STARTUP, TWEAK_PROGRAM_STARTUP}, {IDC_AM_TWEAK_KERNEL, TWEAK_KERNEL},
    {IDC_AM_TWEAK_SWAP_FILE, TWEAK_SWAP_FILE},     {IDC_AM_TWEAK_FILE_ACCESS, TWEAK_FILE_ACCESS},
    {IDC_AM_TWEAK_NTFS, TWEAK_NTFS},               {IDC_AM_TWEAK_DISK, TWEAK_DISK},
    {IDC_AM_TWEAK_SHUTDOWN, TWEAK_SHUTDOWN},       {IDC_AM_TWEAK_COMPUTER_STARTUP, TWEAK_STARTUP}};

// Empty fields are left out together with their label, so a program with no details gives an empty
// string.
std::wstring Program_Details(const AUninstall_Entry &entry, const AsLanguage_Manager *language)
{
    // the labels' texts follow each other in the tables, from "Publisher: " on
    const std::pair<int, const std::wstring *> fields[] = {
        {1846, &entry.publisher}, {1847, &entry.install_source}, {1848, &entry.install_location},
        {1849, &entry.help_link}, {1850, &entry.version},        {1851, &entry.contact},
        {1852, &entry.comments}};
    std::wstring text;
    for (const auto &field : fields)
        if (!field.second->empty())
            text += AsLanguage_Manager::Text_Of(language, field.first) + *field.second + L"\n";
    // Cuts the last line break, and also blanks that end the last value shown.
    size_t end = text.find_last_not_of(L" \t\r\n");
    return end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
}

std::wstring Optimized_Caption(const std::wstring &plain, const std::wstring &optimized_text)
{
    return plain + L" (" + optimized_text + L")";
}

namespace {
std::wstring Joined(const std::vector<std::wstring> &names)
{
    // Each name gets a ", " and the last one is cut again: "A, B, " becomes "A, B". The size test
    // keeps an empty list from wrapping size() - 2 around.
    std::wstring text;
    for (const std::wstring &name : names)
        text += name + L", ";
    return text.size() >= 2 ? text.substr(0, text.size() - 2) : text;
}
}

std::wstring Optimize_Question(const std::vector<std::wstring> &marked_names, const std::wstring &text_176)
{
    // An empty result means there is nothing to ask about.
    return marked_names.empty() ? std::wstring() : Joined(marked_names) + text_176;
}

std::wstring Restore_Question(const std::vector<std::wstring> &unmarked_names, const std::wstring &text_177,
                             const AsLanguage_Manager *language)
{
    if (unmarked_names.empty())
        return std::wstring();
    const int joining = unmarked_names.size() == 1 ? 1854 : 1855; // " is ", " are "
    return Joined(unmarked_names) + AsLanguage_Manager::Text_Of(language, joining) + text_177;
}

std::wstring Names_Text(const std::vector<std::wstring> &names, const std::wstring &text)
{
    return AsLanguage_Manager::Filled(text, {Joined(names)});
}

// i counts from zero and its entry counts as done: with n = 4, i = 0 gives 25 and i = 3 gives 100.
// Fractions are cut off.
int Removal_Percent(int i, int n)
{
    if (n <= 0)
        return 100;
    return static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(n) * 100.0f);
}

bool Holds_Unticked(const std::wstring &entry, const std::vector<std::wstring> &unticked)
{
    // a folder's entries end in "\" already; a key's subkeys follow its name and a "\"
    const std::wstring below = !entry.empty() && entry.back() == L'\\' ? entry : entry + L"\\";
    for (const std::wstring &one : unticked)
        if (one.size() > below.size() && one.compare(0, below.size(), below) == 0)
            return true;
    return false;
}

std::wstring Failed_List_Text(const std::vector<std::wstring> &failed, const std::vector<std::wstring> &unticked,
                              const AsLanguage_Manager *language)
{
    const int not_deleted = Text_Id::The_Following_Files_Keys_Have, kept_for_unticked = Text_Id::Kept_A_Part_Of_It;
    std::wstring text = std::wstring(AsLanguage_Manager::Text_Of(language, not_deleted)) + L"\r\n";
    for (const std::wstring &line : failed) {
        text += line + L"\r\n";
        // The note goes right under the entry it explains.
        if (Holds_Unticked(line, unticked))
            text += std::wstring(AsLanguage_Manager::Text_Of(language, kept_for_unticked)) + L"\r\n";
    }
    return text;
}

std::wstring Menu_Text_Shown(const std::wstring &menu_text)
{
    std::wstring shown;
    for (size_t i = 0; i < menu_text.size(); ++i) {
        // The character after "&" is copied untested, so "A && B&x" becomes "A & Bx"; a lone "&"
        // at the end is dropped.
        if (menu_text[i] == L'&' && i + 1 < menu_text.size())
            ++i;
        else if (menu_text[i] == L'&')
            continue;
        shown += menu_text[i];
    }
    return shown;
}
}
