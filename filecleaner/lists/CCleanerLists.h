#pragma once
// What the mask and exclusion lists hold by default, where their files lie, and the rules
// by which the page edits them.

#include "DriveInfo.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

class AsLanguage_Manager;

class CCleanerLists {
public:
    enum { LIST_FILE_RESULTS = 0, LIST_FILE_EXCLUSIONS = 1, LIST_FILE_MASKS = 2 };
    using Row = std::pair<std::wstring, std::wstring>;

    // %APPDATA%\Quillmark\Quillmark Hivekeeper\ and the type's file name; any other type
    // gives the folder. Creates the two folders when missing.
    static std::wstring Get_List_File_Path(int type);

    // The thirteen default masks with their descriptions in the current language.
    static std::vector<Row> Default_Masks(const AsLanguage_Manager &language);
    // The default exclusions for these drives; the attribute column stays empty.
    static std::vector<Row> Default_Exclusions(const std::list<DriveInfo> &drives);
    // Every profile folder's "Application Data" that exists, in listing order.
    static std::vector<std::wstring> Get_Profile_App_Data_Folders();
    // The folder's sub-folders, in listing order; unreadable entries are skipped.
    static std::vector<std::wstring> List_Sub_Folders(const std::wstring &folder);

    // A mask counts as listed when a row begins with it, letters in any case.
    static bool Mask_Listed(const std::vector<std::wstring> &masks, const std::wstring &mask);
    // A path counts as listed when a row equals it, letters in any case.
    static bool Exclusion_Listed(const std::vector<std::wstring> &paths, const std::wstring &path);
    // Windows, program and sibling product folders stay excluded: a row naming one of them,
    // in any spelling, can't be removed; any other row can, whatever words it holds.
    static bool Is_Protected_Exclusion(const std::wstring &path);
    // A mask with no character but "*", "?" and "." ("*", "*.*", "?*"): it would match
    // nearly every file, so no list keeps it.
    static bool Is_Too_Broad_Mask(const std::wstring &mask);
    // How many of the selected masks go, first selected first: at least one row stays.
    // stopped tells whether the last row held the removal back.
    static int Masks_To_Remove(int rows, int selected, bool &stopped);

    // The program's own texts in the current language, wherever a list holds them in any
    // language: a known mask's description (on a row that begins with that mask, or on the
    // known mask itself when it has none), an exclusion's attribute "File"/"Folder". A text
    // the user wrote is never one of them, so it stays as written.
    static void Retext_Masks(std::vector<Row> &rows, const AsLanguage_Manager &language);
    static void Retext_Exclusions(std::vector<Row> &rows, const AsLanguage_Manager &language);
};
