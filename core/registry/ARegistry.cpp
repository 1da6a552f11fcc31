#include "ARegistry.h"

#include "Checked_Removal.h"
#include "Registry_Without_Links.h"
#include "Registry_Names.h"
#include "ARegistry_Shared.h"

#include <cwchar>
#include <cwctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include "AException.h"
#include "AKey_Descr.h"
#include "AKey_Descr_Common.h"
#include "CProgramLog.h"
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "User_Sid.h"

const wchar_t *const PRODUCT_KEY_PATH = Product_Settings::Key;

namespace {

const DWORD DATA_BUFFER_BYTES = 32767;

} // namespace

ARegistry::ARegistry(ACall_Back *owner)
    : error_flag(false), owner(owner), value_name_length(0), large_data_buffer(nullptr), progress(0)
{
    value_name_buffer[0] = 0;
    data_buffer[0] = 0;
}

ARegistry::~ARegistry()
{
    Close_Reg_File();
    Free_Large_Data();
}

bool ARegistry::Get_Value(HKEY root, const wchar_t *subkey, const wchar_t *value_name, AString &text, DWORD &type)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> buffer(512, 0);
    DWORD size = 256;
    DWORD value_type = 0;
    LONG result = RegQueryValueExW(key.Get(), value_name, nullptr, &value_type, buffer.data(), &size);
    // the value may grow between two queries: try again a few times, never for ever
    for (int attempt = 0; result == ERROR_MORE_DATA && attempt < 8; ++attempt) {
        buffer.assign(static_cast<size_t>(size) + sizeof(wchar_t), 0);
        result = RegQueryValueExW(key.Get(), value_name, nullptr, &value_type, buffer.data(), &size);
    }
    if (result != ERROR_SUCCESS)
        return false;
    text = Text_Of_Data(buffer.data(), size);
    type = value_type;
    return true;
}

bool ARegistry::Get_Dword(HKEY root, const wchar_t *subkey, const wchar_t *value_name, DWORD &value)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return false;
    return ReadDwordValue(key.Get(), value_name, value);
}

bool ARegistry::Set_Dword(const wchar_t *subkey, const wchar_t *value_name, DWORD value, HKEY root)
{
    // a link in the key's place or on its way writes nothing, never into the key it names
    return Registry_Without_Links::Set_Value(root, subkey, value_name, REG_DWORD, &value, sizeof(value)) ==
           ERROR_SUCCESS;
}

int ARegistry::Get_Subkey_Count(HKEY key)
{
    DWORD subkeys = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(subkeys);
}

namespace {
// A name holding a NUL is left out, and the log says so: by its text it is another key's or value's.
void Log_Cut_Name(const wchar_t *title, const wchar_t *key_path, const wchar_t *name, size_t length)
{
    if (CProgramLog *log = GetProgramLog()) {
        const std::wstring text = std::wstring(L"A name holding a NUL is left out: ") + (key_path ? key_path : L"") +
                                  L" \"" + Registry_Without_Links::Shown(std::wstring_view(name, length)) + L"\"";
        log->WriteEntry(title, text.c_str());
    }
}
} // namespace

bool ARegistry::Enum_Subkeys(HKEY root, const wchar_t *key_path, AList<AKey_Descr_Common *> &list)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, key_path, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    AString prefix(key_path);
    if (prefix.length > 0)
        prefix = prefix + L"\\";
    // an index that fails is skipped, the next one follows
    Registry_Names names(key.Get(), Registry_Names::Subkeys);
    while (names.Next_Readable()) {
        const wchar_t *name = names.Name().c_str();
        list.Append(new AKey_Descr_Common(root, prefix + name, name, AString(), 0, 0));
    }
    // a key that cannot tell how many subkeys it has is not listed: an empty list would say it has none
    return names.Error() == ERROR_SUCCESS;
}

namespace {
// One value of an open key: its name into name (VALUE_NAME_CHARACTERS characters), its data
// into small (DATA_BUFFER_BYTES) or, when too big for it, into large, which the caller frees.
LONG Read_Value_At(HKEY key, DWORD index, wchar_t *name, BYTE *small, BYTE *&large, DWORD &name_length,
                   DWORD &type, BYTE *&data, DWORD &size)
{
    delete[] large;
    large = nullptr;
    name[0] = 0;
    name_length = VALUE_NAME_CHARACTERS;
    size = DATA_BUFFER_BYTES;
    data = small;
    LONG result = RegEnumValueW(key, index, name, &name_length, nullptr, &type, small, &size);
    // Too big for the data buffer: again with one of the reported size (and again when the
    // value grew in between, a few times at most).
    for (int attempt = 0; (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && size > DATA_BUFFER_BYTES)) &&
                          attempt < 8;
         ++attempt) {
        delete[] large;
        large = nullptr;
        DWORD wanted = size;
        large = new BYTE[static_cast<size_t>(wanted) + sizeof(wchar_t)]();
        name[0] = 0;
        name_length = VALUE_NAME_CHARACTERS;
        size = wanted;
        data = large;
        result = RegEnumValueW(key, index, name, &name_length, nullptr, &type, large, &size);
    }
    if (result != ERROR_SUCCESS) {
        // a name the registry did not finish writing is no name
        if (name_length >= VALUE_NAME_CHARACTERS)
            name_length = 0;
        name[name_length] = 0;
        return result;
    }
    if (name_length >= VALUE_NAME_CHARACTERS)
        name_length = VALUE_NAME_CHARACTERS - 1;
    name[name_length] = 0;
    return result;
}

// A key of many values is read by several threads, each a range of its values: every value
// is still one call, but the calls no longer wait one after another (under Wine each is a
// request to the server). Fewer values than two ranges' worth are read by the caller alone.
const DWORD Values_Per_Reader = 2048;
const unsigned Most_Value_Readers = 4;

unsigned Value_Readers(DWORD count)
{
    unsigned readers = static_cast<unsigned>(count / Values_Per_Reader);
    unsigned cores = std::thread::hardware_concurrency();
    if (cores > 0 && readers > cores)
        readers = cores;
    if (readers > Most_Value_Readers)
        readers = Most_Value_Readers;
    return readers > 0 ? readers : 1;
}

// What one value of a shared enumeration came to, taken in the order of the values.
struct Value_Slot {
    enum State : unsigned char { Unread, End, Default, Failed, Read, Cut, Thrown };
    State state = Unread;
    std::unique_ptr<AKey_Descr_Common> record;
    std::wstring cut_name; // a Cut value's name, by its count
};

// The values first to end - 1 into their slots. A range stops where a sequential reading
// would stop: at the end of the values, a value that failed, or an exception (kept in thrown).
void Read_Value_Range(HKEY key, HKEY root, const AString &path, DWORD first, DWORD end,
                      std::vector<Value_Slot> &slots, std::exception_ptr &thrown)
{
    DWORD index = first;
    struct Large {
        BYTE *bytes = nullptr;
        ~Large() { delete[] bytes; }
    } large;
    try {
        std::vector<wchar_t> name(VALUE_NAME_CHARACTERS, 0);
        std::vector<BYTE> small(DATA_BUFFER_BYTES + 1, 0);
        for (; index < end; ++index) {
            Value_Slot &slot = slots[index];
            DWORD name_length = 0, type = 0, size = 0;
            BYTE *data = nullptr;
            LONG result = Read_Value_At(key, index, name.data(), small.data(), large.bytes, name_length, type, data,
                                        size);
            if (result == ERROR_NO_MORE_ITEMS) {
                slot.state = Value_Slot::End;
                return;
            }
            if (name_length == 0 || name[0] == 0) {
                slot.state = Value_Slot::Default;
                continue;
            }
            if (result != ERROR_SUCCESS) {
                slot.state = Value_Slot::Failed;
                return;
            }
            if (Registry_Without_Links::Cut_By_Nul(name.data(), name_length)) {
                slot.cut_name.assign(name.data(), name_length);
                slot.state = Value_Slot::Cut;
                continue;
            }
            slot.record.reset(new AKey_Descr_Common(root, path, name.data(), Text_Of_Data(data, size),
                                                    static_cast<int>(type), 0));
            slot.state = Value_Slot::Read;
        }
    } catch (...) {
        if (index < end)
            slots[index].state = Value_Slot::Thrown;
        thrown = std::current_exception();
    }
}
} // namespace

bool ARegistry::Enum_Values(HKEY root, const wchar_t *key_path, AList<AKey_Descr_Common *> &list)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, key_path, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        count = 0;
    const AString path(key_path);
    const unsigned readers = Value_Readers(count);
    if (readers > 1) {
        std::vector<Value_Slot> slots(count);
        std::vector<std::exception_ptr> thrown(readers);
        const DWORD share = (count + readers - 1) / readers;
        std::vector<std::thread> threads;
        std::vector<unsigned> left;
        // nothing may throw while a thread runs: a thread still running is never left behind
        threads.reserve(readers - 1);
        left.reserve(readers - 1);
        for (unsigned reader = 1; reader < readers; ++reader) {
            DWORD first = share * reader, end = first + share < count ? first + share : count;
            try {
                threads.emplace_back(Read_Value_Range, key.Get(), root, std::cref(path), first, end, std::ref(slots),
                                     std::ref(thrown[reader]));
            } catch (...) {
                // no thread to be had: this one reads the range too
                left.push_back(reader);
            }
        }
        Read_Value_Range(key.Get(), root, path, 0, share < count ? share : count, slots, thrown[0]);
        for (std::thread &thread : threads)
            thread.join();
        for (unsigned reader : left) {
            DWORD first = share * reader, end = first + share < count ? first + share : count;
            Read_Value_Range(key.Get(), root, path, first, end, slots, thrown[reader]);
        }
        // in the values' order, as one reading would have taken them
        for (DWORD index = 0; index < count; ++index) {
            Value_Slot &slot = slots[index];
            if (slot.state == Value_Slot::End || slot.state == Value_Slot::Unread)
                break;
            if (slot.state == Value_Slot::Default)
                continue;
            if (slot.state == Value_Slot::Cut) {
                Log_Cut_Name(L"Enum_Values", key_path, slot.cut_name.data(), slot.cut_name.size());
                continue;
            }
            if (slot.state == Value_Slot::Failed)
                throw AException(AEXCEPTION_LOADING_BIG_VALUE, L"Loading Startup big value.");
            if (slot.state == Value_Slot::Thrown)
                std::rethrow_exception(thrown[index / share]);
            list.Append(slot.record.get());
            slot.record.release();
        }
        return true;
    }
    for (DWORD index = 0; index < count; ++index) {
        DWORD name_length = 0, type = 0, size = 0;
        BYTE *data = nullptr;
        LONG result = Read_Indexed_Value(key.Get(), index, name_length, type, data, size);
        if (result == ERROR_NO_MORE_ITEMS) {
            Free_Large_Data();
            break;
        }
        // the default value is skipped whatever the enumeration answered
        if (name_length == 0 || value_name_buffer[0] == 0) {
            Free_Large_Data();
            continue;
        }
        if (result != ERROR_SUCCESS) {
            Free_Large_Data();
            throw AException(AEXCEPTION_LOADING_BIG_VALUE, L"Loading Startup big value.");
        }
        if (Registry_Without_Links::Cut_By_Nul(value_name_buffer, name_length)) {
            Free_Large_Data();
            Log_Cut_Name(L"Enum_Values", key_path, value_name_buffer, name_length);
            continue;
        }
        AString text = Text_Of_Data(data, size);
        Free_Large_Data();
        list.Append(new AKey_Descr_Common(root, path, value_name_buffer, text, static_cast<int>(type), 0));
    }
    return true;
}

LONG ARegistry::Read_Indexed_Value(HKEY key, DWORD index, DWORD &name_length, DWORD &type, BYTE *&data, DWORD &size)
{
    LONG result = Read_Value_At(key, index, value_name_buffer, data_buffer, large_data_buffer, name_length, type, data,
                                size);
    if (result == ERROR_SUCCESS)
        value_name_length = name_length;
    return result;
}

void ARegistry::Free_Large_Data()
{
    delete[] large_data_buffer;
    large_data_buffer = nullptr;
}

std::wstring ARegistry::Registry_Editor_Path()
{
    wchar_t folder[MAX_PATH + 1];
    // the system's own Windows folder: on a terminal server the other one is per user
    UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return std::wstring();
    std::wstring path(folder, length);
    if (path.back() != L'\\')
        path += L"\\";
    return path + L"regedit.exe";
}

int ARegistry::Export_Failure(int hive_bit) const
{
    const int index = Hive_Table::Index_Of(hive_bit);
    return index >= 0 && index < Hive_Table::Hive_Count ? export_failures[index] : HIVE_FAILURE_NONE;
}

int ARegistry::Run_Hives(int hive_bits, const wchar_t *folder, std::atomic<bool> *run)
{
    for (int &failure : export_failures)
        failure = HIVE_FAILURE_NONE;
    export_closed_keys.clear();
    const std::wstring user_sid = User_Sid();

    for (const Hive_Table::Row &hive : Hive_Table::Hives())
        if (owner)
            owner->Hive_State(hive.bit, HIVE_STATE_RESET);

    std::wstring base = folder ? folder : L"";
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    float done = 0;
    int failed = 0;

    auto one_file = [&](int image_bit, const std::wstring &file_name, HKEY root, const wchar_t *below,
                        int *failure) -> bool {
        if (owner)
            owner->Hive_State(image_bit, HIVE_STATE_WORKING);
        std::vector<std::wstring> closed;
        *failure = Export_Hive(base + L"\\" + file_name, root, below, run, closed);
        // a file that is not kept holds none
        if (*failure == HIVE_FAILURE_NONE)
            for (const std::wstring &name : closed)
                export_closed_keys.insert(Same_Key_Name(name, user_sid));
        const bool ok = *failure == HIVE_FAILURE_NONE;
        if (owner)
            owner->Hive_State(image_bit, ok ? HIVE_STATE_DONE : HIVE_STATE_FAILED);
        return ok;
    };

    for (int i = 0; i < Hive_Table::Hive_Count; ++i) {
        const Hive_Table::Row &hive = Hive_Table::Hives()[i];
        if ((hive_bits & hive.bit) && (!run || run->load())) {
            const bool ok = one_file(hive.bit, hive.file, hive.root, hive.below, &export_failures[i]);
            if (!ok)
                failed |= hive.bit;
            done += hive.share;
        } else if (hive_bits & hive.bit) {
            failed |= hive.bit; // stopped before it: not done
        }
        if (i < Hive_Table::Hive_Count - 1 && owner)
            owner->Set_Progress(done);
    }
    if (owner)
        owner->Set_Progress(done);
    progress = done;
    return failed;
}

std::wstring ARegistry::Same_Key_Name(const std::wstring &name, const std::wstring &user_sid)
{
    std::wstring same = name;
    for (wchar_t &c : same)
        c = static_cast<wchar_t>(std::towupper(c));
    std::wstring user = L"HKEY_USERS\\" + user_sid;
    for (wchar_t &c : user)
        c = static_cast<wchar_t>(std::towupper(c));
    // the user's own key, or one of its subkeys, not a key of another name that begins alike
    if (!user_sid.empty() && same.compare(0, user.size(), user) == 0 &&
        (same.size() == user.size() || same[user.size()] == L'\\'))
        same = L"HKEY_CURRENT_USER" + same.substr(user.size());
    return same;
}

int ARegistry::Export_Hives(int hive_bits, const wchar_t *folder, std::atomic<bool> *run)
{
    std::filesystem::path where(folder ? folder : L"");
    if (!std::filesystem::exists(where))
        std::filesystem::create_directory(where); // one level; throws filesystem_error
    Close_Reg_File();
    return Run_Hives(hive_bits & HIVE_BITS_FULL, folder, run);
}

namespace {
// One entry per value name and run: a setting that is read again and again logs once.
void Log_Wrong_Dword(const wchar_t *value_name, DWORD type, DWORD size)
{
    static std::mutex guard;
    static std::set<std::wstring> logged;
    const std::wstring name = value_name ? value_name : L"";
    {
        std::lock_guard<std::mutex> lock(guard);
        if (!logged.insert(name).second)
            return;
    }
    if (CProgramLog *log = GetProgramLog()) {
        wchar_t text[128];
        swprintf(text, 128, L"\" is not a 4-byte DWORD (type %lu, %lu bytes), the default is used",
                 static_cast<unsigned long>(type), static_cast<unsigned long>(size));
        log->WriteEntry(L"ReadDwordValue", (L"\"" + name + text).c_str());
    }
}
}

bool ReadDwordValue(HKEY key, const wchar_t *value_name, DWORD &value)
{
    Product_Settings::Found found;
    if (Product_Settings::Read_Dword_Value(key, value_name, value, &found))
        return true;
    if (found.present)
        Log_Wrong_Dword(value_name, found.type, found.size);
    return false;
}

bool Read_Setting(HKEY product, Product_Settings::Setting setting, DWORD &value)
{
    Product_Settings::Found found;
    if (Product_Settings::Read_Dword(product, setting, value, &found))
        return true;
    if (found.present)
        Log_Wrong_Dword(Product_Settings::Of(setting).name, found.type, found.size);
    return false;
}

bool WriteDwordValue(HKEY key, const wchar_t *value_name, DWORD value)
{
    return RegSetValueExW(key, value_name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

bool WriteTextValue(HKEY key, const wchar_t *value_name, const AString &text)
{
    // The registry adds a terminator to string data whose count leaves out a NUL that
    // follows it in memory: put a character other than NUL behind the text.
    std::vector<wchar_t> data(text.c_str(), text.c_str() + text.length);
    data.push_back(L'#');
    return RegSetValueExW(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE *>(data.data()),
                          static_cast<DWORD>(text.length * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool WriteStringValue(HKEY key, const wchar_t *value_name, const wchar_t *text)
{
    DWORD size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), size) == ERROR_SUCCESS;
}

bool ReadTextValue(HKEY key, const wchar_t *value_name, AString &text, DWORD *type)
{
    DWORD size = 0, value_type = 0;
    LONG result = RegQueryValueExW(key, value_name, nullptr, &value_type, nullptr, &size);
    std::vector<BYTE> buffer;
    for (int attempt = 0; result == ERROR_SUCCESS || result == ERROR_MORE_DATA; ++attempt) {
        if (attempt >= 8)
            return false;
        buffer.assign(static_cast<size_t>(size) + sizeof(wchar_t), 0);
        DWORD got = size;
        result = RegQueryValueExW(key, value_name, nullptr, &value_type, buffer.data(), &got);
        if (result == ERROR_SUCCESS) {
            text = Text_Of_Data(buffer.data(), got);
            if (type)
                *type = value_type;
            return true;
        }
        size = got;
    }
    return false;
}
