// The writer of registry export files: the file, its key headers and value lines, and the
// walk over a key's tree into it.

#include "ARegistry.h"

#include "ARegistry_Shared.h"
#include "Checked_Removal.h"
#include "Protected_Folder.h"

#include <cwchar>
#include <cstring>
#include <vector>
#include "AException.h"
#include "AKey_Descr.h"
#include "Registry_Key.h"

namespace {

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

void ARegistry::Create_Reg_File(const wchar_t *path)
{
    Close_Reg_File();
    // An old file of the name is replaced; a link there, or on the way, is never followed.
    HANDLE created = INVALID_HANDLE_VALUE;
    if (Checked_Removal::Remove(path, Checked_Removal::Kind::File, false) != Checked_Removal::Outcome::Refused)
        created = Protected_Folder::Create_New_File(path);
    file_error_code = 0;
    if (created == INVALID_HANDLE_VALUE) {
        file_error_code = GetLastError();
        throw AException(12, path);
    }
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
    if (!flushed)
        file_error_code = GetLastError();
    bool closed = CloseHandle(file) != 0;
    if (!closed && flushed)
        file_error_code = GetLastError();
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
    const BOOL wrote = file ? WriteFile(file, bytes, count, &written, nullptr) : FALSE;
    if (!wrote || written != count) {
        // a write that took fewer bytes than it was given ran out of room
        file_error_code = !file ? ERROR_INVALID_HANDLE : (wrote ? ERROR_DISK_FULL : GetLastError());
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
