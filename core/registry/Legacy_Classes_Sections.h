#pragma once
// Registry files of earlier versions name classes through the merged view
// ([HKEY_CLASSES_ROOT\...]). The registry editor writes such a section into the machine's
// classes wherever the user's copy is missing, so the undo of a repair that removed a user's
// own class would make it machine-wide. Before such a file is imported each of these sections
// is put where it cannot do that: into the user's classes when the user's copy holds the key,
// or when neither copy holds it nor any key above it; left out when the nearest key there is
// the machine's alone (what it holds may have been the user's, shown over the machine's).

#include <functional>
#include <map>
#include <string>
#include <vector>

class Legacy_Classes_Sections {
public:
    // Whether the text of a registry file holds a section of the merged view.
    static bool Present(const std::wstring &text);
    // The text with each section of the merged view put back as above; the full names of the
    // sections left out are added to left_out. Everything else stays as it is.
    std::wstring Rewrite(const std::wstring &text, std::vector<std::wstring> &left_out);

private:
    enum class Holder { None, User, Machine };
    // who holds the key, or else the nearest key above it; asked once per key
    Holder Nearest(const std::wstring &path);
    // Each line of the text to keep, told whether it is a section header (keep may change
    // it); the lines kept, each with its own line end.
    static std::wstring Walk(const std::wstring &text, const std::function<bool(std::wstring &, bool)> &keep);
    std::map<std::wstring, Holder> known;
};
