#pragma once
// The texts the application manager page composes: a program's detail lines, the
// questions before optimizing and restoring tweak groups, the removal progress and the
// list of leftovers that could not be deleted.

#include <string>
#include <vector>

class AUninstall_Entry;
class AsLanguage_Manager;

namespace App_Manager_Texts {
// "Publisher: ", "Install Source: ", "Install Location: ", "Help Link: ", "Version: ",
// "Contact: ", "Comments: " lines (in the language given; none: English) of the fields that
// are not empty, trailing white space stripped; empty when every field is.
std::wstring Program_Details(const AUninstall_Entry &entry, const AsLanguage_Manager *language);

// The tweak boxes in the order they are walked, with their group bits (the memory box has none).
struct Tweak_Box {
    int control_id;
    int group;
};
extern const Tweak_Box TWEAK_BOXES[10];
// The optimized mark a box's caption carries: " (" + the "Optimized" text + ")".
std::wstring Optimized_Caption(const std::wstring &plain, const std::wstring &optimized_text);

// The names joined by ", " and directly followed by text 176; empty when no name.
std::wstring Optimize_Question(const std::vector<std::wstring> &marked_names, const std::wstring &text_176);
// The names joined by ", ", then " is " for one and " are " for more (in the language
// given; none: English), then text 177.
std::wstring Restore_Question(const std::vector<std::wstring> &unmarked_names, const std::wstring &text_177,
                             const AsLanguage_Manager *language);

// A text naming tweak groups (2070 not restored, 2071 not applied in full): the names
// joined by ", " in place of its "%s".
std::wstring Names_Text(const std::vector<std::wstring> &names, const std::wstring &text);

// (i + 1) / n x 100 in single precision, truncated: three removals give 33, 66, 100.
int Removal_Percent(int i, int n);
// Text 1853, then each entry not deleted on a line of its own; an entry kept because one the
// user left unticked lies below it (a subkey, or what a folder holds) has that reason on the
// line after it (in the language given; none: English).
std::wstring Failed_List_Text(const std::vector<std::wstring> &failed, const std::vector<std::wstring> &unticked,
                              const AsLanguage_Manager *language);
// Whether one of the unticked entries lies below entry ("HKEY_...\..." key, or folder ending in "\").
bool Holds_Unticked(const std::wstring &entry, const std::vector<std::wstring> &unticked);
// A menu text as the menu shows it: each "&" that marks the access key dropped, "&&" one "&".
std::wstring Menu_Text_Shown(const std::wstring &menu_text);
}
