/*
 * Gives the setup actions short calls over the product settings code. The product-key functions
 * open the key for one operation and report a failed open and a failed access alike as false; the
 * plain readers work on a key the caller has opened.
 */
#include "InstallerRegistry.h"

#include "Registry_Without_Links.h"

namespace InstallerRegistry {

LSTATUS Read_Text(HKEY key, const wchar_t *name, std::wstring &text)
{
    return Product_Settings::Read_Any_Text(key, name, Text_Limit_Bytes, text);
}

bool Read_Dword(HKEY key, const wchar_t *name, DWORD &value)
{
    return Product_Settings::Read_Dword_Value(key, name, value);
}

bool WriteProductString(Product_Settings::Setting setting, const wchar_t *text, size_t characters)
{
    Registry_Key key;
    return Product_Settings::Open(KEY_WRITE, Product_Settings::Missing_Key::Make, key) == ERROR_SUCCESS &&
           Product_Settings::Write_Text(key.Get(), setting, text, characters) == ERROR_SUCCESS;
}

bool ReadInstallGuid(std::wstring &guid)
{
    Registry_Key key;
    return Product_Settings::Open(KEY_READ, Product_Settings::Missing_Key::Leave, key) == ERROR_SUCCESS &&
           Product_Settings::Read_Text(key.Get(), Product_Settings::Guid, guid);
}

LSTATUS DeleteRegistryTree(HKEY root, const wchar_t *path)
{
    // An empty subkey path names the root itself, so it is refused before any deletion starts.
    if (!path || !*path)
        return ERROR_BADKEY;
    // every level as itself: a link planted on the way stops it, one inside goes as the link
    return Registry_Without_Links::Delete_Tree(root, path);
}
}
