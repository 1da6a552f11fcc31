#include "ARegistry.h"

#include "Checked_Removal.h"
#include "Protected_Folder.h"
#include "Registry_Without_Links.h"

#include <cwchar>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <pdh.h>
#include <pdhmsg.h>
#include "AException.h"
#include "AKey_Descr.h"
#include "AKey_Descr_Common.h"
#include "CProgramLog.h"
#include "Hive_Export_Check.h"
#include "Kernel_Handle.h"
#include "Product_Settings.h"
#include "Registry_Key.h"

const wchar_t *const PRODUCT_KEY_PATH = Product_Settings::Key;

namespace {

const DWORD VALUE_NAME_CHARACTERS = 16384; // the registry's limit, terminator included
const DWORD DATA_BUFFER_BYTES = 32767;

// The text of registry data: up to the first NUL or the end of the bytes the registry
// returned, whichever comes first; the data need not be terminated nor even-sized.
AString Text_Of_Data(const BYTE *data, DWORD size)
{
    size_t characters = size / sizeof(wchar_t);
    std::wstring text(characters, L'\0');
    if (characters > 0)
        std::memcpy(&text[0], data, characters * sizeof(wchar_t));
    // the text ends at its first null
    return AString(text.c_str());
}

bool Ask_Windows_6_Or_Later()
{
    OSVERSIONINFOW info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info))
        return false;
#pragma GCC diagnostic pop
    return info.dwMajorVersion >= 6;
}

bool Is_Windows_6_Or_Later()
{
    static const bool answer = Ask_Windows_6_Or_Later();
    return answer;
}

// A REG_SZ that the string form re-imports to exactly: even-sized, one NUL at its end and
// none before it, and no line break (a raw one would cut the line in the file).
bool Is_Plain_Text(const BYTE *data, DWORD size)
{
    if (size < sizeof(wchar_t) || size % sizeof(wchar_t) != 0)
        return false;
    size_t characters = size / sizeof(wchar_t);
    for (size_t i = 0; i < characters; ++i) {
        wchar_t c;
        std::memcpy(&c, data + i * sizeof(wchar_t), sizeof(wchar_t));
        if (c == 0)
            return i + 1 == characters;
        if (c == L'\r' || c == L'\n')
            return false;
    }
    return false;
}

void Append_Byte(std::wstring &line, BYTE b)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    line.push_back(digits[b >> 4]);
    line.push_back(digits[b & 15]);
}

} // namespace

ARegistry::ARegistry(ACall_Back *owner)
    : error_flag(false), file(nullptr), header(Header_Text()), keys_begun(0), values_written(0),
      keys_at_last_notice(0), values_at_last_notice(0), owner(owner), value_name_length(0), large_data_buffer(nullptr), progress(0), file_error(false)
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

bool ARegistry::Enum_Subkeys(HKEY root, const wchar_t *key_path, AList<AKey_Descr_Common *> &list)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, key_path, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    AString prefix(key_path);
    if (prefix.length > 0)
        prefix = prefix + L"\\";
    int count = Get_Subkey_Count(key.Get());
    for (int index = 0; index < count; ++index) {
        wchar_t name[256]; // a key name has at most 255 characters
        DWORD length = 256;
        LONG result =
            RegEnumKeyExW(key.Get(), static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        name[length < 256 ? length : 255] = 0;
        list.Append(new AKey_Descr_Common(root, prefix + name, name, AString(), 0, 0));
    }
    return true;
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
    enum State : unsigned char { Unread, End, Default, Failed, Read, Thrown };
    State state = Unread;
    std::unique_ptr<AKey_Descr_Common> record;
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
            if (slot.state == Value_Slot::Failed)
                throw AException(3, L"Loading Startup big value.");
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
            throw AException(3, L"Loading Startup big value.");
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

void ARegistry::Create_Reg_File(const wchar_t *path)
{
    Close_Reg_File();
    // An old file of the name is replaced; a link there, or on the way, is never followed.
    HANDLE created = INVALID_HANDLE_VALUE;
    if (Checked_Removal::Remove(path, Checked_Removal::Kind::File, false) != Checked_Removal::Outcome::Refused)
        created = Protected_Folder::Create_New_File(path);
    if (created == INVALID_HANDLE_VALUE)
        throw AException(12, path);
    file = created;
    file_error = false;
    static const BYTE mark[2] = {0xFF, 0xFE};
    if (!Write(mark, 2) || !Write(header.c_str(), static_cast<DWORD>(header.length * sizeof(wchar_t)))) {
        Close_Reg_File();
        throw AException(13, path);
    }
}

bool ARegistry::Close_Reg_File()
{
    if (!file)
        return !file_error;
    // on the disk before anything relies on it: the registry writes its own changes lazily
    // and apart, so after a power cut the hive could hold a repair whose backup is lost
    bool flushed = file_error || FlushFileBuffers(file) != 0;
    bool closed = CloseHandle(file) != 0;
    file = nullptr;
    if (!closed || !flushed) {
        error_flag = true;
        file_error = true;
    }
    return !file_error;
}

bool ARegistry::Write(const void *bytes, DWORD count)
{
    DWORD written = 0;
    if (!file || !WriteFile(file, bytes, count, &written, nullptr) || written != count) {
        error_flag = true;
        file_error = true;
        return false;
    }
    return true;
}

bool ARegistry::Write_Key_Header(HKEY root, const wchar_t *path, size_t path_length)
{
    std::wstring line = L"\r\n[";
    line += AKey_Descr::Hive_Name(root);
    line += L"\\";
    line.append(path, path_length);
    line += L"]\r\n";
    return Write(line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
}

std::wstring ARegistry::Escape_Text(const wchar_t *text, size_t length)
{
    std::wstring escaped;
    escaped.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        // A raw line break would end the line of the value: a name (string data with one
        // goes as hex) keeps it as the escape that the registry editor reads back.
        if (text[i] == L'\n') {
            escaped += L"\\n";
            continue;
        }
        if (text[i] == L'\r') {
            escaped += L"\\r";
            continue;
        }
        if (text[i] == L'"' || text[i] == L'\\')
            escaped.push_back(L'\\');
        escaped.push_back(text[i]);
    }
    return escaped;
}

void ARegistry::Format_Hex(std::wstring &line, const BYTE *data, DWORD size)
{
    // line holds the whole line so far (name part and tag): the column starts at its length
    if (size == 0) {
        line += L"\r\n";
        return;
    }
    size_t column = line.size();
    line.reserve(line.size() + static_cast<size_t>(size) * 4 + 8);
    for (DWORD i = 0; i + 1 < size; ++i) {
        Append_Byte(line, data[i]);
        line.push_back(L',');
        column += 3;
        if (column + 4 >= 80) {
            line += L"\\\r\n  ";
            column = 2;
        }
    }
    Append_Byte(line, data[size - 1]);
    line += L"\r\n";
}

std::wstring ARegistry::Format_Value(DWORD type, const BYTE *data, DWORD size, size_t start_column)
{
    // the byte list wraps by the column of the whole line: format behind a stand-in of the
    // line so far and cut it off again
    std::wstring line(start_column, L' ');
    switch (type) {
    case REG_SZ:
        if (Is_Plain_Text(data, size)) {
            AString text = Text_Of_Data(data, size);
            line += L"\"";
            line += Escape_Text(text.c_str(), static_cast<size_t>(text.length));
            line += L"\"\r\n";
            break;
        }
        line += L"hex(1):";
        Format_Hex(line, data, size);
        break;
    case REG_DWORD:
        if (size == 4) {
            DWORD number;
            std::memcpy(&number, data, 4);
            wchar_t digits[16];
            swprintf(digits, 16, L"%08lx", static_cast<unsigned long>(number));
            line += L"dword:";
            line += digits;
            line += L"\r\n";
            break;
        }
        // a DWORD of another size than 4 keeps its bytes as they are
        line += L"hex(4):";
        Format_Hex(line, data, size);
        break;
    case REG_QWORD:
        line += L"hex(b):";
        if (size == 8) {
            for (int i = 0; i < 8; ++i) {
                Append_Byte(line, data[i]);
                if (i < 7)
                    line.push_back(L',');
            }
            line += L"\r\n";
            break;
        }
        Format_Hex(line, data, size);
        break;
    case REG_BINARY:
        line += L"hex:";
        Format_Hex(line, data, size);
        break;
    default: {
        // REG_NONE, REG_EXPAND_SZ, REG_DWORD_BIG_ENDIAN, REG_LINK, REG_MULTI_SZ, the resource
        // types and every type above 11, as the registry editor writes them
        wchar_t tag[24];
        swprintf(tag, 24, L"hex(%lx):", static_cast<unsigned long>(type));
        line += tag;
        Format_Hex(line, data, size);
        break;
    }
    }
    return line.substr(start_column);
}

std::wstring ARegistry::Format_Value_Line(const wchar_t *name, size_t name_length, DWORD type, const BYTE *data,
                                          DWORD size)
{
    std::wstring line;
    if (name_length == 0) {
        line = L"@=";
    } else {
        line = L"\"";
        line += Escape_Text(name, name_length);
        line += L"\"=";
    }
    line += Format_Value(type, data, size, line.size());
    return line;
}

bool ARegistry::Write_Value(const wchar_t *name, size_t name_length, DWORD type, const BYTE *data, DWORD size)
{
    std::wstring line = Format_Value_Line(name, name_length, type, data, size);
    return Write(line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
}

bool ARegistry::Write_Key(HKEY root, const wchar_t *key_path, const wchar_t *subkey_name, HKEY open_key,
                          std::atomic<bool> *run)
{
    ++keys_begun;
    std::wstring path = key_path ? key_path : L"";
    if (path.empty())
        path = subkey_name ? subkey_name : L"";
    else if (subkey_name)
        path = path + L"\\" + subkey_name;

    // A key name has no escape in the file: a line break in it would split the header, and
    // the import would put what follows into another key. Such a key stays out, and the
    // tree is not complete.
    if (path.find_first_of(L"\r\n") != std::wstring::npos)
        return false;

    Registry_Key opened_here;
    HKEY key = open_key;
    if (!key) {
        LONG opened = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, opened_here.Receive());
        if (opened == ERROR_FILE_NOT_FOUND)
            return true; // nothing there to keep; a header would create the key on import
        if (opened != ERROR_SUCCESS) {
            Write_Key_Header(root, path.c_str(), path.size());
            return false;
        }
        key = opened_here.Get();
    }
    bool complete = Write_Key_Header(root, path.c_str(), path.size());

    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return false;

    for (DWORD index = 0; index < values; ++index) {
        if (run && !run->load()) {
            Close_Reg_File();
            throw AException(22, L"");
        }
        DWORD name_length = 0, type = 0, size = 0;
        BYTE *data = nullptr;
        LONG result = Read_Indexed_Value(key, index, name_length, type, data, size);
        if (result == ERROR_NO_MORE_ITEMS) {
            Free_Large_Data();
            break;
        }
        if (result != ERROR_SUCCESS) {
            // the value is not in the file: the tree is incomplete, whatever follows
            Free_Large_Data();
            complete = false;
            continue;
        }
        ++values_written;
        if (!Write_Value(value_name_buffer, name_length, type, data, size))
            complete = false;
        Free_Large_Data();
    }

    std::vector<wchar_t> name(VALUE_NAME_CHARACTERS, 0);
    for (DWORD index = 0; index < subkeys; ++index) {
        if (run && !run->load()) {
            Close_Reg_File();
            throw AException(22, L"");
        }
        DWORD length = VALUE_NAME_CHARACTERS;
        LONG result = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            throw AException(5, L"");
        name[length < VALUE_NAME_CHARACTERS ? length : VALUE_NAME_CHARACTERS - 1] = 0;
        Registry_Key subkey;
        LONG opened = RegOpenKeyExW(key, name.data(), 0, KEY_READ, subkey.Receive());
        if (opened != ERROR_SUCCESS) {
            if (name[0] && !wcspbrk(name.data(), L"\r\n")) {
                std::wstring child = path + L"\\" + name.data();
                if (!Write_Key_Header(root, child.c_str(), child.size()))
                    complete = false;
            }
            ++keys_begun;
            if (opened != ERROR_FILE_NOT_FOUND)
                complete = false; // it is there, but what it holds is not in the file
            continue;
        }
        if (Is_Windows_6_Or_Later() && wcscmp(name.data(), L"Wow6432Node") == 0 &&
            _wcsicmp(path.c_str(), L"SOFTWARE\\Wow6432Node\\Wow6432Node") == 0)
            return complete;
        if (!Write_Key(root, path.c_str(), name.data(), subkey.Get(), run))
            complete = false;
        subkey.Close();
        if (keys_begun > keys_at_last_notice + 37 || values_written > values_at_last_notice + 37) {
            if (owner)
                owner->Notify(keys_begun, values_written);
            keys_at_last_notice = keys_begun;
            values_at_last_notice = values_written;
        }
    }
    return complete;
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

// A file (not a folder) with something in it: what an export must leave behind and an
// import needs.
static bool Is_Written_File(const std::wstring &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0);
}

// Under this much free space the volume counts as full: the editor ran out of room.
static const ULONGLONG Full_Volume_Bytes = 1024 * 1024;

static bool Volume_Is_Full(const std::wstring &path)
{
    std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    ULARGE_INTEGER free_bytes;
    return GetDiskFreeSpaceExW(folder.c_str(), &free_bytes, nullptr, nullptr) &&
           free_bytes.QuadPart < Full_Volume_Bytes;
}

int ARegistry::Check_Export(const std::wstring &path, HKEY root, const wchar_t *hive_name)
{
    // written for the flush only; never through a link in the file's place
    Kernel_Handle written(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!written)
        return HIVE_FAILURE_NOT_WRITTEN;
    BY_HANDLE_FILE_INFORMATION information;
    int failure = HIVE_FAILURE_NOT_WRITTEN;
    if (GetFileInformationByHandle(written.Get(), &information) &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        switch (Hive_Export_Check::Check(written.Get(), root, hive_name)) {
        case Hive_Export_Check::Verdict::Whole:
            failure = FlushFileBuffers(written.Get()) ? HIVE_FAILURE_NONE : HIVE_FAILURE_NOT_WRITTEN;
            break;
        case Hive_Export_Check::Verdict::Cut:
            failure = HIVE_FAILURE_CUT;
            break;
        default:
            break;
        }
    }
    return failure;
}

int ARegistry::Export_Failure(int hive_bit) const
{
    for (int i = 0; i < 5; ++i) {
        if (hive_bit == (1 << i))
            return export_failures[i];
    }
    return HIVE_FAILURE_NONE;
}

ARegistry::Editor_Result ARegistry::Run_Registry_Editor(const std::wstring &arguments)
{
    std::wstring program = Registry_Editor_Path();
    if (program.empty())
        return EDITOR_NOT_STARTED;
    std::wstring command = L"\"" + program + L"\" " + arguments;
    std::vector<wchar_t> command_line(command.begin(), command.end());
    command_line.push_back(0);
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof(process));
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return EDITOR_NOT_STARTED;
    Kernel_Handle editor(process.hProcess), editor_thread(process.hThread);
    WaitForSingleObject(editor.Get(), INFINITE);
    DWORD exit_code = 1;
    bool exited = GetExitCodeProcess(editor.Get(), &exit_code) != 0;
    return exited && exit_code == 0 ? EDITOR_SUCCESS : EDITOR_ERROR_EXIT;
}

int ARegistry::Run_Hives(HWND window, int hive_bits, const wchar_t *folder, std::atomic<bool> *run, bool import,
                         int *partial, const std::map<int, std::wstring> *instead)
{
    if (partial)
        *partial = 0;
    // The classes file keeps its name but holds the machine's classes alone: the merged view
    // would put the user's own classes back machine-wide, and they are in the user's file.
    static const struct {
        int bit;
        const wchar_t *name;
        const wchar_t *exported;
        HKEY root;
        const wchar_t *below; // the key of root the file holds, "" for root itself
    } hives[5] = {{HIVE_BIT_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes",
                   HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes"},
                  {HIVE_BIT_CURRENT_USER, L"HKEY_CURRENT_USER", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER, L""},
                  {HIVE_BIT_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, L""},
                  {HIVE_BIT_USERS, L"HKEY_USERS", L"HKEY_USERS", HKEY_USERS, L""},
                  {HIVE_BIT_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG", L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG, L""}};
    if (!import) {
        for (int &failure : export_failures)
            failure = HIVE_FAILURE_NONE;
    }

    for (const auto &hive : hives)
        PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, hive.bit, HIVE_STATE_RESET);

    std::wstring base = folder ? folder : L"";
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    float done = 0;
    int failed = 0;

    auto one_file = [&](int result_bit, int image_bit, const std::wstring &file_name, const wchar_t *hive_name,
                        HKEY root, int *failure) -> bool {
        PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, image_bit, HIVE_STATE_WORKING);
        std::wstring path = base + L"\\" + file_name;
        if (instead && instead->count(result_bit))
            path = instead->at(result_bit);
        bool ok;
        if (import) {
            // The editor answers success for a file that is not there: look first. An
            // error answer after it ran means that a key could not be written, while the
            // rest of the file was imported: a hive with warnings, not a failed one.
            Editor_Result result = Is_Written_File(path) ? Run_Registry_Editor(L"/S \"" + path + L"\"")
                                                         : EDITOR_NOT_STARTED;
            ok = result != EDITOR_NOT_STARTED;
            if (result == EDITOR_ERROR_EXIT && partial)
                *partial |= result_bit;
        } else {
            // an old file of the same name must not pass for the new export
            Checked_Removal::Outcome removed = Checked_Removal::Remove(path, Checked_Removal::Kind::File, false);
            bool cleared = removed == Checked_Removal::Outcome::Removed || removed == Checked_Removal::Outcome::Missing;
            *failure = HIVE_FAILURE_NO_FILE;
            if (cleared) {
                // the editor may answer success on a full volume with the file cut short
                if (Run_Registry_Editor(L"/E \"" + path + L"\" " + hive_name) != EDITOR_SUCCESS)
                    *failure = HIVE_FAILURE_EDITOR;
                else if (Is_Written_File(path))
                    *failure = Check_Export(path, root, hive_name);
                if ((*failure == HIVE_FAILURE_NO_FILE || *failure == HIVE_FAILURE_CUT) && Volume_Is_Full(path))
                    *failure = HIVE_FAILURE_DISK_FULL;
            }
            ok = *failure == HIVE_FAILURE_NONE;
        }
        PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, image_bit, ok ? HIVE_STATE_DONE : HIVE_STATE_FAILED);
        return ok;
    };

    for (int i = 0; i < 5; ++i) {
        if ((hive_bits & hives[i].bit) && (!run || run->load())) {
            Registry_Key below;
            HKEY root = hives[i].root;
            if (*hives[i].below)
                root = RegOpenKeyExW(hives[i].root, hives[i].below, 0, KEY_READ, below.Receive()) == ERROR_SUCCESS
                           ? below.Get()
                           : nullptr;
            const bool ok = one_file(hives[i].bit, hives[i].bit, std::wstring(hives[i].name) + L".reg",
                                     hives[i].exported, root, &export_failures[i]);
            if (!ok)
                failed |= hives[i].bit;
            done += 0.2f;
        } else if (hive_bits & hives[i].bit) {
            failed |= hives[i].bit; // stopped before it: not done
        }
        if (i < 4 && owner)
            owner->Set_Progress(done);
    }
    if (import && (hive_bits & HIVE_BIT_AUTOMATIC)) {
        if (!run || run->load()) {
            int unused = HIVE_FAILURE_NONE;
            if (!one_file(HIVE_BIT_AUTOMATIC, HIVE_BIT_CURRENT_CONFIG, L"Automatic.reg", nullptr, nullptr, &unused))
                failed |= HIVE_BIT_AUTOMATIC;
            done += 1.0f;
        } else {
            failed |= HIVE_BIT_AUTOMATIC;
        }
    }
    if (owner)
        owner->Set_Progress(done);
    progress = done;
    return failed;
}

int ARegistry::Export_Hives(HWND window, int hive_bits, const wchar_t *folder, std::atomic<bool> *run)
{
    std::filesystem::path where(folder ? folder : L"");
    if (!std::filesystem::exists(where))
        std::filesystem::create_directory(where); // one level; throws filesystem_error
    Close_Reg_File();
    return Run_Hives(window, hive_bits & 31, folder, run, false, nullptr, nullptr);
}

int ARegistry::Import_Backup(HWND window, int hive_bits, const wchar_t *folder, std::atomic<bool> *run, int *partial,
                             const std::map<int, std::wstring> *instead)
{
    return Run_Hives(window, hive_bits, folder, run, true, partial, instead);
}

void CloseKey(HKEY key)
{
    RegCloseKey(key);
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
    return Product_Settings::Of(setting).rule == Product_Settings::Rule::Dword &&
           ReadDwordValue(product, Product_Settings::Of(setting).name, value);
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

unsigned long long GetFreeDiskSpace(const char *path)
{
    typedef BOOL(WINAPI * Free_Space_Ex)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    const unsigned long long failure = 4294967295ULL;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    Free_Space_Ex free_space_ex =
        kernel ? reinterpret_cast<Free_Space_Ex>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")))
               : nullptr;
    if (free_space_ex) {
        ULARGE_INTEGER available, total, free_bytes;
        if (!free_space_ex(path, &available, &total, &free_bytes))
            return failure;
        return free_bytes.QuadPart;
    }
    int length = MultiByteToWideChar(CP_ACP, 0, path ? path : "", -1, nullptr, 0);
    if (length <= 0)
        return failure;
    std::vector<wchar_t> wide(static_cast<size_t>(length), 0);
    MultiByteToWideChar(CP_ACP, 0, path ? path : "", -1, wide.data(), length);
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(wide.data(), &sectors, &bytes, &free_clusters, &clusters))
        return failure;
    return static_cast<unsigned long long>(sectors) * bytes * free_clusters;
}

long Read_Raw_Counter(const wchar_t *machine, const wchar_t *object, const wchar_t *counter_name, DWORD *first,
                      DWORD *second)
{
    PDH_HQUERY query = nullptr;
    PDH_STATUS status = PdhOpenQueryW(nullptr, 0, &query);
    if (status != ERROR_SUCCESS)
        return status;
    PDH_COUNTER_PATH_ELEMENTS_W elements;
    std::memset(&elements, 0, sizeof(elements));
    elements.szMachineName = const_cast<wchar_t *>(machine);
    elements.szObjectName = const_cast<wchar_t *>(object);
    elements.szCounterName = const_cast<wchar_t *>(counter_name);
    wchar_t path[1024];
    DWORD path_length = 1024;
    PDH_HCOUNTER counter = nullptr;
    PDH_RAW_COUNTER raw;
    DWORD counter_type = 0;
    // the English names, whatever language this Windows speaks
    status = PdhMakeCounterPathW(&elements, path, &path_length, 0);
    if (status == ERROR_SUCCESS)
        status = PdhAddEnglishCounterW(query, path, 0, &counter);
    if (status == ERROR_SUCCESS)
        status = PdhCollectQueryData(query);
    if (status == ERROR_SUCCESS)
        status = PdhGetRawCounterValue(counter, &counter_type, &raw);
    if (status == ERROR_SUCCESS && raw.CStatus != PDH_CSTATUS_VALID_DATA && raw.CStatus != PDH_CSTATUS_NEW_DATA)
        status = static_cast<PDH_STATUS>(raw.CStatus);
    if (status == ERROR_SUCCESS) {
        if (first)
            *first = static_cast<DWORD>(raw.FirstValue);
        if (second)
            *second = static_cast<DWORD>(raw.SecondValue);
    }
    PdhCloseQuery(query);
    return status;
}

long GetRegistrySize(const wchar_t *machine, DWORD *in_use, DWORD *quota)
{
    // only a query that cannot be opened is an error; a counter this system lacks leaves
    // the outputs as they were, which the caller takes as "not known"
    PDH_HQUERY query = nullptr;
    PDH_STATUS status = PdhOpenQueryW(nullptr, 0, &query);
    if (status != ERROR_SUCCESS)
        return status;
    PdhCloseQuery(query);
    Read_Raw_Counter(machine, L"System", L"% Registry Quota In Use", in_use, quota);
    return 0;
}

namespace {
const wchar_t *const HISTORY_CATEGORIES[AHistory_Counts::CATEGORY_COUNT] = {
    L"ActiveX_COM_OLE", L"Application_Paths", L"Empty_Registry_Keys", L"File_Associations",
    L"Font_Entries",    L"Help_Files",        L"Path_References",     L"Shared_DLL_Files",
    L"Windows_Startup_Entries", L"Uninstall_Entries", L"Invalid_Interface", L"Invalid_Typelib",
    L"Mru_List",        L"Ie_Url_History",    L"Win_Services",        L"Start_Menu"};
}

AHistory_Counts::AHistory_Counts(const int source[48])
{
    for (int i = 0; i < 48; ++i)
        numbers[i] = source[i];
    for (int member = 0; member < 3; ++member) {
        int total = 0;
        for (int category = 0; category < CATEGORY_COUNT; ++category)
            total += numbers[category * 3 + member];
        numbers[48 + member] = total;
    }
}

std::wstring AHistory_Counts::Value_Name(int category, int member)
{
    if (category < 0 || category >= CATEGORY_COUNT || member < 0 || member > 2)
        return std::wstring();
    std::wstring name = HISTORY_CATEGORIES[category];
    if (member == 1)
        return name == L"Ie_Url_History" ? L"Ie_Url_Historyt_c" : name + L"_c"; // the stored name, typo and all
    if (member == 2)
        return name + L"_i";
    return name;
}

AHistory_Counts *AHistory_Counts::Read(const wchar_t *entry)
{
    int numbers[48] = {0};
    std::wstring path = Product_Settings::Subkey_Path(Product_Settings::History) + L"\\" + (entry ? entry : L"");
    Registry_Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS) {
        for (int category = 0; category < CATEGORY_COUNT; ++category)
            for (int member = 0; member < 3; ++member) {
                DWORD value = 0;
                if (ReadDwordValue(key.Get(), Value_Name(category, member).c_str(), value))
                    numbers[category * 3 + member] = static_cast<int>(value);
            }
        key.Close();
    }
    return new AHistory_Counts(numbers);
}
