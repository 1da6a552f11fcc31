/*
 * Tests whether the file named by a font value exists. Font_File_Path turns the value data into a
 * full path, Check tests that path, and Fix removes the registry value, not a file.
 */
#include "AKey_Descr_Font.h"
#include "File_Presence.h"
#include "File_Test_Clock.h"


AKey_Descr_Font::AKey_Descr_Font(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_FONT, DESCR_TEXT_FONT, enumerated)
{
}

AKey_Descr_Font::AKey_Descr_Font(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                 int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_FONT, DESCR_TEXT_FONT, hive, key_path, name, value_data, value_type, list_number)
{
}

bool AKey_Descr_Font::Font_File_Path(const AString &value_data, AString &path)
{
    const wchar_t *text = value_data.c_str();
    if (text[0] == L'%')
        return Expand_Environment_Text(text, path);
    // The length is tested before the second character is read.
    bool drive = value_data.length >= 2 && text[1] == L':';
    // "\\server\share\...", "\\?\..." and Wine's own "\??\unix\..." are absolute too
    bool rooted = value_data.length >= 2 && text[0] == L'\\' && (text[1] == L'\\' || text[1] == L'?');
    if (drive || rooted) {
        path = value_data;
        return true;
    }
    AString folder;
    if (!Expand_Environment_Text(L"%SystemRoot%\\Fonts\\", folder))
        return false;
    // With Windows in C:\Windows, "arial.ttf" becomes C:\Windows\Fonts\arial.ttf.
    path = folder + value_data;
    return true;
}

bool AKey_Descr_Font::Check()
{
    if (!Can_Open())
        return true;
    // Fewer than four characters is reported at once, without a file test.
    if (value_data.length < 4)
        return false;
    try {
        AString path;
        if (!Font_File_Path(value_data, path))
            return true;
        bool failed = false;
        File_Test_Clock::Scope timed;
        bool exists = File_Presence::Exists(path, failed);
        // a test that could not be made proves nothing against the font
        return exists || failed;
    } catch (...) {
        // An exception while building or testing the path must not get a font reported, so it
        // counts as valid.
        return true;
    }
}

AKey_Descr *AKey_Descr_Font::Clone()
{
    return new AKey_Descr_Font(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_Font::Fix()
{
    return Delete_Value_Lenient(name.c_str());
}

bool Has_Value_Data(const AKey_Descr &raw)
{
    return raw.value_data.length > 0;
}

bool AKey_Descr_Font::Still_A_Problem()
{
    // If the value has changed since it was recorded, the old finding no longer applies and Fix
    // must not delete the new data.
    if (!Value_Unchanged(name.c_str()))
        return false;
    AKey_Descr_Font fresh(hive, key_path, name.c_str(), value_data, value_type, 0);
    return !fresh.Check();
}
