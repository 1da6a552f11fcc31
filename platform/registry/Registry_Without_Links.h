#pragma once
// Registry keys opened and deleted as themselves. Every level of a path is opened with
// REG_OPTION_OPEN_LINK, so a symbolic-link key (which anyone may plant where they can write,
// in HKEY_CURRENT_USER for one) never leads a repair into the key it points to.
//
// A link on the way to the key a call names stops the call: nothing is done (LINK_MET). A link
// that is the key named itself is never opened, written or deleted through either: every call
// answers LINK_MET but Delete_Key, which deletes the link key itself, what it points to left
// as it is (a key of a tree Delete_Tree removes goes so too). The links the system keeps (the
// current control set, the user's classes) are followed on the way, but only to where the
// system points them; leading anywhere else they are links met as any other.

#include <windows.h>
#include <string>
#include "Registry_Key.h"
#include <string_view>
#include <vector>

namespace Registry_Without_Links {
// The answer when a link stands on the way to a key, or is the key itself.
const LONG LINK_MET = ERROR_CANT_RESOLVE_FILENAME;

// A key path, key name or value name as the caller holds it, counted: the registry's calls
// read a name only up to its first NUL, so a name holding one is refused whole (ERROR_BADKEY
// for a key, ERROR_INVALID_PARAMETER for a value name), never cut into another name. A null
// pointer is the empty name.
class Name {
public:
    Name(const wchar_t *text) : text(text ? text : L"") {}
    Name(const std::wstring &text) : text(text) {}
    bool Whole() const { return text.find(L'\0') == std::wstring_view::npos; }
    // either way it was made, the text ends with a NUL right after it
    const wchar_t *c_str() const { return text.data(); }
    std::wstring_view text;
};

// Whether a name the registry handed back with its count (RegEnumKeyExW, RegEnumValueW) ends
// its text before its count, at a NUL: every call taking a name reads it only up to there, so
// by its text it reaches another key or value. Such a name is never listed or acted on.
inline bool Cut_By_Nul(const wchar_t *name, size_t length)
{
    return std::wstring_view(name, length).find(L'\0') != std::wstring_view::npos;
}

// A name as a log shows it, each NUL as \0: the entry's text would end at the first.
std::wstring Shown(std::wstring_view name);

// The registry's own name of an open key (\REGISTRY\...), counted; empty when not known.
std::wstring Key_Name(HKEY key);

// Whether the open key is a symbolic link by the registry's own answer: it holds a REG_LINK
// "SymbolicLinkValue", and its name opened again leads elsewhere (or nowhere). A plain key
// given such a value is no link. The key must have been opened with REG_OPTION_OPEN_LINK to
// be seen as itself, and with KEY_QUERY_VALUE.
bool Is_Link(HKEY key);

// One level below an open key (or a predefined root), the name taken by its count: a NUL in
// it is part of the name. As itself (REG_OPTION_OPEN_LINK) unless follow. ERROR_SUCCESS with
// the key, or the system's error with null.
LONG Open_Counted_Level(HKEY parent, const wchar_t *name, size_t length, REGSAM access, bool follow,
                        Registry_Key &key);

// Opens root\path one level at a time; no level may be a link. The last level is opened with
// access, the others only to be walked. ERROR_SUCCESS with the key; LINK_MET, or the
// system's error (ERROR_FILE_NOT_FOUND for a missing level), with null. An empty path (the
// root itself), or one with a leading or doubled backslash, is refused (ERROR_BADKEY).
LONG Open(HKEY root, Name path, REGSAM access, Registry_Key &key);

// As Open, a missing level made on the way; no level, made or found, may be a link.
LONG Create(HKEY root, Name path, REGSAM access, Registry_Key &key);

// One level below an open key, opened as itself or made when missing, in one call; a link
// there is LINK_MET, with null. access must include KEY_QUERY_VALUE (the link test reads a
// value of a key that was there).
LONG Create_Level(HKEY parent, Name name, REGSAM access, Registry_Key &key);

// How many leading levels of a path below root (its names, in order) are a link the system
// itself keeps (the current control set, the user's classes), which a walk level by level
// opens at once as the system names it: 2, or 3 for a user's classes in HKEY_USERS; 0 when
// the path does not begin with one.
size_t System_Link_Depth(HKEY root, const std::vector<std::wstring> &levels);

// Whether root\path (below the root, "" for the root) is exactly such a link: the current
// control set, the user's classes, and each user's classes in HKEY_USERS
// (<SID>\Software\Classes).
bool Is_System_Link_Path(HKEY root, const std::wstring &path);

// Whether reached, root\link_path (such a link) opened following links, is where the system
// points that link: the classes hive of the user whose hive holds it
// (\REGISTRY\USER\<SID>_Classes, for the current user's classes as well), a numbered control
// set beside it (\REGISTRY\MACHINE\SYSTEM\ControlSet<digits>); or the level itself, reached
// through no link. Anything else is a link someone planted there or on the way.
bool Is_Where_The_System_Points(HKEY root, const std::wstring &link_path, HKEY reached);

// Opens such a link following it, as the system names it, when it leads where the system
// points it; else LINK_MET, with null, as any other link met. access gets KEY_QUERY_VALUE.
// ERROR_BADKEY for a path that is no such link.
LONG Open_System_Link(HKEY root, Name link_path, REGSAM access, Registry_Key &key);

// Writes one value into root\path, which must be there; a link on the way or in its place
// writes nothing (LINK_MET). null or "" names the default value.
LONG Set_Value(HKEY root, Name path, Name value_name, DWORD type, const void *data, DWORD size);

// Deletes root\path with all its subkeys, however deep (the walk keeps its own stack). A link
// below it is deleted as itself (the link key goes, what it points to stays); a link on the way to it, or the key itself being a link,
// deletes nothing and answers LINK_MET. ERROR_SUCCESS when the key is gone; the first error
// otherwise (ERROR_FILE_NOT_FOUND when it was not there). A subkey whose name holds a NUL is
// never opened by the name cut there: it and the keys on the way to it stay, the rest goes,
// and the answer is ERROR_BADKEY.
LONG Delete_Tree(HKEY root, Name path);

// Deletes root\path itself, which must have no subkeys; when it is a link, the link key goes.
LONG Delete_Key(HKEY root, Name path);

// Deletes one value of root\path; a missing value is ERROR_FILE_NOT_FOUND. null or "" names
// the default value.
LONG Delete_Value(HKEY root, Name path, Name value_name);
}
