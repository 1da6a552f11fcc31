#include "Reg_File_Writer.h"

#include <cstring>
#include <cwchar>
#include "AException.h"
#include "AKey_Descr.h"
#include "CProgramLog.h"
#include "Checked_Removal.h"
#include "Protected_Folder.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "Written_File.h"

namespace {

// what is formatted waits for the file in pieces of this size: under Wine every write is a
// call to the server
const size_t Pending_Bytes = 256 * 1024;
const int Notice_Step = 37;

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

// line holds the whole line so far (name part and tag): the column starts at its length
void Format_Hex(std::wstring &line, const BYTE *data, DWORD size)
{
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

bool Has_Line_Break(const wchar_t *text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == L'\r' || text[i] == L'\n')
            return true;
    }
    return false;
}

using Registry_Without_Links::Shown;

void Log(const std::wstring &text)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(L"Registry file", text.c_str());
}

} // namespace

// One key of the walk: its handle (owned unless it is the caller's), how many subkeys it
// had when its values were written, the next one to write, and its path's length.
struct Reg_File_Writer::Level {
    Registry_Key owned;
    HKEY key;
    DWORD subkeys;
    DWORD next;
    size_t path_length;
};

Reg_File_Writer::Reg_File_Writer()
    : file(nullptr), failed(false), write_error(0), keep_closed_keys(false), keys_begun(0), values_written(0),
      links_left_out(0), keys_at_last_notice(0), values_at_last_notice(0)
{
}

Reg_File_Writer::~Reg_File_Writer()
{
    Close();
}

void Reg_File_Writer::Create(const wchar_t *file_path)
{
    Close();
    // An old file of the name is replaced; a link there, or on the way, is never followed.
    HANDLE created = INVALID_HANDLE_VALUE;
    if (Checked_Removal::Remove(file_path, Checked_Removal::Kind::File, false) != Checked_Removal::Outcome::Refused)
        created = Protected_Folder::Create_New_File(file_path);
    if (created == INVALID_HANDLE_VALUE) {
        write_error = GetLastError();
        throw AException(AEXCEPTION_CANNOT_CREATE_FILE, file_path);
    }
    file = created;
    failed = false;
    write_error = 0;
    pending.clear();
    pending.reserve(Pending_Bytes + 64 * 1024);
    static const BYTE mark[2] = {0xFF, 0xFE};
    if (!Put_Bytes(mark, 2) || !Put(Header_Text()) || !Drain()) {
        Close();
        throw AException(AEXCEPTION_CANNOT_WRITE_FILE, file_path);
    }
}

bool Reg_File_Writer::Close()
{
    if (!file)
        return !failed;
    // the blank line the registry editor ends its files with
    if (!failed)
        Put(L"\r\n");
    Drain();
    // on the disk before anything relies on it: the registry writes its own changes lazily
    // and apart, so after a power cut the hive could hold a repair whose backup is lost
    if (!failed && !FlushFileBuffers(file))
        Fail(GetLastError());
    if (!CloseHandle(file))
        Fail(GetLastError());
    file = nullptr;
    pending.clear();
    return !failed;
}

void Reg_File_Writer::Fail(DWORD error)
{
    if (!failed)
        write_error = error ? error : ERROR_WRITE_FAULT;
    failed = true;
}

bool Reg_File_Writer::Drain()
{
    if (pending.empty())
        return !failed;
    // once a write failed nothing more goes in: the file is failed whatever follows, and a
    // gap in its middle must not look like a file that only ends early
    if (!failed && (!file || !Written_File::Write(file, pending.data(), pending.size())))
        Fail(file ? GetLastError() : ERROR_INVALID_HANDLE);
    pending.clear();
    return !failed;
}

bool Reg_File_Writer::Put_Bytes(const void *bytes, size_t count)
{
    if (!file) {
        Fail(ERROR_INVALID_HANDLE);
        return false;
    }
    if (failed)
        return false;
    const char *from = static_cast<const char *>(bytes);
    pending.insert(pending.end(), from, from + count);
    return pending.size() < Pending_Bytes || Drain();
}

bool Reg_File_Writer::Put(const std::wstring &text)
{
    return Put_Bytes(text.data(), text.size() * sizeof(wchar_t));
}

std::wstring Reg_File_Writer::Key_Name(HKEY root) const
{
    return std::wstring(AKey_Descr::Hive_Name(root)) + (path.empty() ? L"" : L"\\") + Shown(path);
}

void Reg_File_Writer::Log_Link(HKEY root)
{
    ++links_left_out;
    Log(L"A link is not followed and is left out: " + Key_Name(root));
}

void Reg_File_Writer::Log_Unread(HKEY root, const wchar_t *what, LONG error)
{
    Log(std::wstring(L"Not read, error ") + std::to_wstring(error) + L", " + what + L" of " + Key_Name(root));
}

bool Reg_File_Writer::Closed_Key(HKEY root, LONG error)
{
    if (!keep_closed_keys || error != ERROR_ACCESS_DENIED)
        return false;
    // what the system keeps from every administrator (the machine's SAM and SECURITY keys on
    // Windows): its name stands in the file, as the registry editor writes it
    closed_keys.push_back(Key_Name(root));
    Log(L"Its access list refuses it, only its name is written: " + closed_keys.back());
    Put(Header(root));
    return true;
}

std::wstring Reg_File_Writer::Escape_Text(const wchar_t *text, size_t length)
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

std::wstring Reg_File_Writer::Format_Value(DWORD type, const BYTE *data, DWORD size, size_t start_column)
{
    // the byte list wraps by the column of the whole line: format behind a stand-in of the
    // line so far and cut it off again
    std::wstring line(start_column, L' ');
    switch (type) {
    case REG_SZ:
        if (Is_Plain_Text(data, size)) {
            // the text up to its one NUL, at the end
            const size_t characters = size / sizeof(wchar_t) - 1;
            std::wstring text(characters, L'\0');
            if (characters > 0)
                std::memcpy(&text[0], data, characters * sizeof(wchar_t));
            line += L"\"";
            line += Escape_Text(text.data(), text.size());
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

std::wstring Reg_File_Writer::Format_Value_Line(const wchar_t *name, size_t name_length, DWORD type,
                                                const BYTE *data, DWORD size)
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

void Reg_File_Writer::Stop_If_Asked(std::atomic<bool> *run)
{
    if (run && !run->load()) {
        Close();
        throw AException(AEXCEPTION_STOPPED, L"");
    }
}

std::wstring Reg_File_Writer::Header(HKEY root) const
{
    std::wstring line = L"\r\n[";
    line += AKey_Descr::Hive_Name(root);
    if (!path.empty()) {
        line += L"\\";
        line += path;
    }
    return line + L"]\r\n";
}

bool Reg_File_Writer::Write_Section(HKEY root, HKEY key, DWORD &subkeys, bool &is_link)
{
    is_link = false;
    subkeys = 0;
    DWORD values = 0, longest_name = 0, largest = 0;
    LONG asked = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, &longest_name,
                                  &largest, nullptr, nullptr);
    if (asked == ERROR_INVALID_HANDLE) {
        // A key that opens and then answers as no key: one the system makes up as it is
        // read, not one the registry keeps (Wine's performance texts, Perflib\009). The
        // registry editor writes it as an empty section, and so does this.
        subkeys = 0;
        Log(L"Written as an empty key, the system serves it itself: " + Header(root).substr(2));
        return Put(Header(root));
    }
    if (asked != ERROR_SUCCESS) {
        subkeys = 0;
        if (Closed_Key(root, asked))
            return true;
        Log_Unread(root, L"the key", asked);
        return false;
    }
    std::wstring section = Header(root);

    bool complete = true;
    if (name_buffer.size() < longest_name + 2)
        name_buffer.resize(longest_name + 2);
    if (data_buffer.size() < largest + 2)
        data_buffer.resize(largest + 2);
    for (DWORD index = 0; index < values; ++index) {
        DWORD name_length = 0, type = 0, size = 0;
        LONG result = ERROR_MORE_DATA;
        // a value that grew since the key was asked gets a larger buffer, a few times at most
        for (int attempt = 0; result == ERROR_MORE_DATA && attempt < 8; ++attempt) {
            name_length = static_cast<DWORD>(name_buffer.size());
            size = static_cast<DWORD>(data_buffer.size());
            result = RegEnumValueW(key, index, name_buffer.data(), &name_length, nullptr, &type, data_buffer.data(),
                                   &size);
            if (result == ERROR_MORE_DATA) {
                if (name_buffer.size() < 16384)
                    name_buffer.resize(16384);
                if (size >= data_buffer.size())
                    data_buffer.resize(static_cast<size_t>(size) + 2);
                else
                    data_buffer.resize(data_buffer.size() * 2);
            }
        }
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS) {
            // the value is not in the file: the tree is incomplete, whatever follows
            Log_Unread(root, L"a value", result);
            complete = false;
            continue;
        }
        // what a key opened as itself holds when it is a link; a plain key may hold it too,
        // and then it is a value as any other
        if (type == REG_LINK && name_length == 17 &&
            CompareStringOrdinal(name_buffer.data(), 17, L"SymbolicLinkValue", 17, TRUE) == CSTR_EQUAL &&
            Registry_Without_Links::Is_Link(key)) {
            is_link = true;
            return true;
        }
        ++values_written;
        section += Format_Value_Line(name_buffer.data(), name_length, type, data_buffer.data(), size);
    }
    if (!Put(section))
        complete = false;
    return complete;
}

bool Reg_File_Writer::Open_Subkey(HKEY root, HKEY parent, const wchar_t *name, DWORD length, bool follow,
                                  Registry_Key &key, bool &complete)
{
    // by its count: a NUL in a name is part of it, and the key of the name cut there is another
    LONG result = Registry_Without_Links::Open_Counted_Level(parent, name, length, KEY_READ, follow, key);
    if (result == ERROR_SUCCESS)
        return true;
    if (result == ERROR_FILE_NOT_FOUND || Closed_Key(root, result))
        return false; // gone since it was listed, or kept as its name
    // it is there, but what it holds is not in the file
    Log_Unread(root, L"the key", result);
    Put(Header(root));
    complete = false;
    return false;
}

bool Reg_File_Writer::Write_Tree(HKEY root, const std::wstring &key_path, HKEY open_key, std::atomic<bool> *run,
                                 const Notice &notice)
{
    ++keys_begun;
    path = key_path;
    // A key name has no escape in the file: a line break in it would split the header, and
    // the import would put what follows into another key. Such a key stays out, and the
    // tree is not complete.
    if (Has_Line_Break(path.data(), path.size()))
        return false;
    // the way to it is opened by names the system cuts at a NUL: another key's
    if (path.find(L'\0') != std::wstring::npos) {
        Log_Unread(root, L"the key (a NUL in its path)", ERROR_BADKEY);
        return false;
    }

    std::vector<Level> levels;
    levels.emplace_back();
    Level &top = levels.back();
    top.key = open_key;
    if (!top.key && path.empty()) {
        top.key = root;
    } else if (!top.key) {
        // every level on the way as itself; the system's own links (the user's classes)
        // are taken as the system names them
        Registry_Key opened;
        LONG result = Registry_Without_Links::Open(root, path.c_str(), KEY_READ, opened);
        // the system's own link itself: its target's tree under its name
        if (result == Registry_Without_Links::LINK_MET && Registry_Without_Links::Is_System_Link_Path(root, path))
            result = Registry_Without_Links::Open_System_Link(root, path, KEY_READ, opened);
        if (result == ERROR_FILE_NOT_FOUND)
            return true; // nothing there to keep; a header would create the key on import
        if (result == Registry_Without_Links::LINK_MET) {
            Log_Link(root);
            return true;
        }
        if (Closed_Key(root, result))
            return true;
        if (result != ERROR_SUCCESS) {
            // there, but what it holds cannot be read
            Log_Unread(root, L"the key", result);
            Put(Header(root));
            return false;
        }
        top.key = opened.Get();
        top.owned = std::move(opened);
    }
    top.next = 0;
    top.path_length = path.size();
    Stop_If_Asked(run);
    bool is_link = false;
    bool complete = Write_Section(root, top.key, top.subkeys, is_link);
    if (is_link) {
        Log_Link(root);
        return true;
    }

    std::vector<wchar_t> name(256);
    while (!levels.empty()) {
        Level &level = levels.back();
        path.resize(level.path_length);
        if (level.next >= level.subkeys) {
            levels.pop_back();
            continue;
        }
        Stop_If_Asked(run);
        DWORD length = static_cast<DWORD>(name.size());
        LONG result = RegEnumKeyExW(level.key, level.next, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) {
            name.resize(16384);
            continue; // the same index again
        }
        ++level.next;
        if (result == ERROR_NO_MORE_ITEMS) {
            level.subkeys = level.next; // fewer than when it was asked: none after this one
            continue;
        }
        if (result != ERROR_SUCCESS)
            throw AException(AEXCEPTION_ENUMERATION_FAILED, L"");
        ++keys_begun;
        if (length == 0 || Has_Line_Break(name.data(), length)) {
            complete = false;
            continue;
        }
        if (!path.empty())
            path += L"\\"; // below a whole hive's root the path starts with the name
        path.append(name.data(), length);
        if (Is_Windows_6_Or_Later() && length == 11 &&
            CompareStringOrdinal(name.data(), 11, L"Wow6432Node", 11, FALSE) == CSTR_EQUAL &&
            CompareStringOrdinal(path.data(), static_cast<int>(path.size()),
                                 L"SOFTWARE\\Wow6432Node\\Wow6432Node\\Wow6432Node", -1, TRUE) == CSTR_EQUAL)
            continue;
        Registry_Key child;
        if (!Open_Subkey(root, level.key, name.data(), length, false, child, complete))
            continue;
        Level below;
        below.next = 0;
        below.path_length = path.size();
        bool whole = Write_Section(root, child.Get(), below.subkeys, is_link);
        if (is_link && Registry_Without_Links::Is_System_Link_Path(root, path)) {
            // the system's own link (the user's classes in their own hive): what it leads to,
            // under its name, and below it again every key as itself
            child.Reset();
            if (!Open_Subkey(root, level.key, name.data(), length, true, child, complete))
                continue;
            // only where the system points it; anywhere else it stays a link met
            if (Registry_Without_Links::Is_Where_The_System_Points(root, path, child.Get()))
                whole = Write_Section(root, child.Get(), below.subkeys, is_link);
        }
        if (!whole)
            complete = false;
        if (is_link) {
            Log_Link(root);
            continue;
        }
        below.key = child.Get();
        below.owned = std::move(child);
        if (notice && (keys_begun > keys_at_last_notice + Notice_Step ||
                       values_written > values_at_last_notice + Notice_Step)) {
            notice(keys_begun, values_written);
            keys_at_last_notice = keys_begun;
            values_at_last_notice = values_written;
        }
        levels.push_back(std::move(below));
    }
    path.clear();
    return complete && !failed;
}
