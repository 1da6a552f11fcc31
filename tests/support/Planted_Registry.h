#pragma once
// Registry entries planted by a test in the real places a scan reads: every key it had
// to create and every value it set is removed again, and nothing else is touched.

#include <windows.h>
#include <string>
#include <vector>

class Planted_Registry {
public:
    Planted_Registry() = default;
    ~Planted_Registry() { Remove_All(); }
    Planted_Registry(const Planted_Registry &) = delete;
    Planted_Registry &operator=(const Planted_Registry &) = delete;

    // false when the key could not be made
    bool Key(HKEY root, const std::wstring &path);
    bool Text(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text,
              DWORD type = REG_SZ);
    bool Dword(HKEY root, const std::wstring &path, const wchar_t *name, DWORD value);
    void Remove_All();

private:
    struct Planted_Value {
        HKEY root;
        std::wstring path;
        std::wstring name;
        bool unnamed;
    };
    struct Planted_Key {
        HKEY root;
        std::wstring path;
    };
    bool Inside_Planted_Key(HKEY root, const std::wstring &path) const;
    bool Set(HKEY root, const std::wstring &path, const wchar_t *name, DWORD type, const void *data, DWORD size);

    std::vector<Planted_Key> keys;
    std::vector<Planted_Value> values;
};
