#include "AKey_Descr.h"

#include <cwchar>
#include <memory>
#include <vector>
#include "ARegistry.h"
#include "Classes_Root.h"
#include "CProgramLog.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "Scan_Memo.h"

AKey_Descr::AKey_Descr(int descr_type, int text_id, const AKey_Descr &enumerated)
    : Descr_Type(descr_type), hive(enumerated.hive), key_path(enumerated.key_path), name(enumerated.name),
      value_data(enumerated.value_data), value_type(enumerated.value_type), list_number(enumerated.list_number),
      text_id(text_id)
{
}

AKey_Descr::AKey_Descr(int descr_type, int text_id, HKEY hive, const AString &key_path, const wchar_t *name,
                       const AString &value_data, int value_type, int list_number)
    : Descr_Type(descr_type), hive(hive), key_path(key_path), name(name), value_data(value_data),
      value_type(value_type), list_number(list_number), text_id(text_id)
{
}

AKey_Descr::~AKey_Descr() = default;

int AKey_Descr::Get_Text_Id()
{
    return text_id;
}

int AKey_Descr::Get_Descr_Type()
{
    return Descr_Type;
}

DWORD AKey_Descr::Hive_To_Number(HKEY hive)
{
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(hive));
}

HKEY AKey_Descr::Hive_From_Number(DWORD number)
{
    // The predefined keys are negative 32-bit numbers widened with their sign on 64-bit
    // (HKEY_CURRENT_USER is 0xffffffff80000001): a zero-extended handle would still open
    // keys but never compare equal to a freshly scanned record's hive.
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(number)));
}

const wchar_t *AKey_Descr::Hive_Name(HKEY hive)
{
    if (hive == HKEY_CLASSES_ROOT)
        return L"HKEY_CLASSES_ROOT";
    if (hive == HKEY_CURRENT_USER)
        return L"HKEY_CURRENT_USER";
    if (hive == HKEY_LOCAL_MACHINE)
        return L"HKEY_LOCAL_MACHINE";
    if (hive == HKEY_USERS)
        return L"HKEY_USERS";
    if (hive == HKEY_CURRENT_CONFIG)
        return L"HKEY_CURRENT_CONFIG";
    return L"";
}

AString AKey_Descr::Get_Full_Path() const
{
    const wchar_t *prefix = Hive_Name(hive);
    if (!*prefix)
        return key_path;
    return AString(prefix) + L"\\" + key_path;
}

bool AKey_Descr::Can_Open() const
{
    // a scan asks once per key, however many of its entries it checks
    Scan_Memo *memo = Scan_Memo::Current();
    bool opens = false;
    if (memo && memo->Find_Key_Access(hive, key_path.c_str(), opens)) {
        if (!opens)
            Log_No_Access();
        return opens;
    }
    const Registry_Key key = Open_Full_Access();
    if (memo)
        memo->Keep_Key_Access(hive, key_path.c_str(), key.Get() != nullptr);
    return key.Get() != nullptr;
}

Registry_Key AKey_Descr::Open_Full_Access() const
{
    Registry_Key key;
    if (RegOpenKeyExW(hive, key_path.c_str(), 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS)
        Log_No_Access();
    return key;
}

void AKey_Descr::Log_No_Access() const
{
    try {
        wchar_t number[16];
        swprintf(number, 16, L"0x%X\\", static_cast<unsigned>(Hive_To_Number(hive)));
        AString text = AString(number) + key_path;
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"Can't access key", text.c_str());
    } catch (...) {
    }
}

bool AKey_Descr::Value_Unchanged(const wchar_t *value_name) const
{
    std::unique_ptr<ARegistry> registry(new ARegistry(nullptr));
    AString text;
    DWORD type = 0;
    return registry->Get_Value(hive, key_path.c_str(), value_name, text, type) && text == value_data &&
           static_cast<int>(type) == value_type;
}

bool AKey_Descr::Value_Present(const wchar_t *value_name) const
{
    std::unique_ptr<ARegistry> registry(new ARegistry(nullptr));
    AString text;
    DWORD type = 0;
    return registry->Get_Value(hive, key_path.c_str(), value_name, text, type) && static_cast<int>(type) == value_type;
}

bool AKey_Descr::Delete_Value_Lenient(const wchar_t *value_name) const
{
    return Delete_Registry_Value(hive, key_path, value_name);
}

bool AKey_Descr::Delete_Value_Strict(const wchar_t *value_name) const
{
    return Delete_Registry_Value_Strict(hive, key_path, value_name);
}

bool Query_Value_Text(HKEY key, const AString &sub_key, const wchar_t *value_name, AString &text, DWORD &type)
{
    Registry_Key opened;
    if (RegOpenKeyExW(key, sub_key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS)
        return false;
    return Query_Open_Value_Text(opened.Get(), value_name, text, type);
}

bool Query_Open_Value_Text(HKEY opened, const wchar_t *value_name, AString &text, DWORD &type)
{
    const DWORD buffer_size = 16384;
    // one character more than the registry may fill, for the terminator
    std::vector<wchar_t> buffer(buffer_size / sizeof(wchar_t) + 1, 0);
    DWORD size = buffer_size;
    DWORD value_type = 0;
    if (RegQueryValueExW(opened, value_name, nullptr, &value_type, reinterpret_cast<BYTE *>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    DWORD largest = 0;
    if (RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &largest,
                         nullptr, nullptr) != ERROR_SUCCESS ||
        largest > buffer_size)
        return false;
    // bounded by the bytes read: the data need not end with a NUL
    size_t characters = size / sizeof(wchar_t);
    size_t length = 0;
    while (length < characters && buffer[length] != 0)
        ++length;
    buffer[length] = 0;
    text = buffer.data();
    type = value_type;
    return true;
}

bool Delete_Key_Tree(HKEY hive, const wchar_t *sub_key)
{
    // Records come back from user-writable lists: a hive number read back without its
    // sign still opens keys, so only the predefined handles themselves are accepted.
    if (!*AKey_Descr::Hive_Name(hive))
        return false;
    // An empty path, or one of backslashes only, names the hive itself: all of it would go.
    if (!sub_key || !sub_key[wcsspn(sub_key, L"\\")])
        return false;
    if (hive == HKEY_CLASSES_ROOT) {
        // the copy the view shows goes, and only that: through the view a delete could
        // take the other hive's copy
        Classes_Root::Copy copy = Classes_Root::Holder(sub_key);
        return Delete_Key_Tree(copy.hive, copy.path.c_str());
    }
    // opened and deleted as itself: a link below goes as the link, one on the way stops it all
    LONG deleted = Registry_Without_Links::Delete_Tree(hive, sub_key);
    if (deleted == ERROR_FILE_NOT_FOUND)
        return true;
    if (deleted != ERROR_SUCCESS)
        GetProgramLog()->WriteEntry(L"Repair", (L"A key that could not be deleted whole, error " +
                                                std::to_wstring(deleted) + L": " + AKey_Descr::Hive_Name(hive) +
                                                L"\\" + sub_key)
                                                   .c_str());
    Registry_Key again;
    if (Registry_Without_Links::Open(hive, sub_key, KEY_QUERY_VALUE, again) == ERROR_SUCCESS)
        return false;
    return deleted == ERROR_SUCCESS;
}

// Both forms open with the right to query as well: a key opened with KEY_SET_VALUE alone
// answers every read with ERROR_ACCESS_DENIED, so the check after the deletion could not
// tell a deleted value from one that is still there.
static const REGSAM DELETE_VALUE_ACCESS = KEY_SET_VALUE | KEY_QUERY_VALUE;

bool Delete_Registry_Value(HKEY hive, const AString &key_path, const wchar_t *value_name)
{
    if (hive == HKEY_CLASSES_ROOT && key_path.length != 0) {
        Classes_Root::Copy copy = Classes_Root::Holder(key_path.c_str());
        return Delete_Registry_Value(copy.hive, AString(copy.path.c_str()), value_name);
    }
    Registry_Key key;
    LONG opened = Registry_Without_Links::Open(hive, key_path.c_str(), DELETE_VALUE_ACCESS, key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    LONG deleted = RegDeleteValueW(key.Get(), value_name);
    if (RegQueryValueExW(key.Get(), value_name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        return false;
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND || deleted == ERROR_INVALID_HANDLE;
}

bool Delete_Registry_Value_Strict(HKEY hive, const AString &key_path, const wchar_t *value_name)
{
    if (hive == HKEY_CLASSES_ROOT && key_path.length != 0) {
        Classes_Root::Copy copy = Classes_Root::Holder(key_path.c_str());
        return Delete_Registry_Value_Strict(copy.hive, AString(copy.path.c_str()), value_name);
    }
    Registry_Key key;
    if (Registry_Without_Links::Open(hive, key_path.c_str(), DELETE_VALUE_ACCESS, key) != ERROR_SUCCESS)
        return false;
    LONG deleted = RegDeleteValueW(key.Get(), value_name);
    LONG read = RegQueryValueExW(key.Get(), value_name, nullptr, nullptr, nullptr, nullptr);
    return deleted == ERROR_SUCCESS && read == ERROR_FILE_NOT_FOUND;
}
