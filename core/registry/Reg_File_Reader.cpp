#include "Reg_File_Reader.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {
const wchar_t Unicode_Header[] = L"Windows Registry Editor Version 5.00";
const wchar_t Ansi_Header[] = L"REGEDIT4";
// the Windows 3.1 form; any other first line that begins so is taken, and nothing read from it
const wchar_t Old_Header[] = L"REGEDIT";
// the only lines the Windows 3.1 form reads begin so, exactly
const wchar_t Classes_Root[] = L"HKEY_CLASSES_ROOT";

// a malformed line is told by its first characters: the log keeps fewer, and a long line
// would cost its size again
const size_t Told_Characters = 1024;

// the largest value handed on: sizes are DWORDs, and the data gets two guard bytes
const size_t Largest_Value = 0x7FFFFFFF;

bool Is_Space(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring_view Trim_Left(std::wstring_view text)
{
    size_t start = 0;
    while (start < text.size() && Is_Space(text[start]))
        ++start;
    return text.substr(start);
}

int Hex_Digit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool Starts_With(std::wstring_view text, std::wstring_view start)
{
    return text.substr(0, start.size()) == start;
}

// nothing more on the line but blanks and a comment
bool Ends_Line(std::wstring_view rest)
{
    rest = Trim_Left(rest);
    return rest.empty() || rest[0] == L';';
}

bool Has_Nul(std::wstring_view text)
{
    return text.find(L'\0') != std::wstring_view::npos;
}

// The registry takes "a\" for "a": the editor drops the backslashes that end a key name.
std::wstring_view Without_Trailing_Backslashes(std::wstring_view key)
{
    while (!key.empty() && key.back() == L'\\')
        key.remove_suffix(1);
    return key;
}

// The physical lines of a file, one at a time, so that reading costs about the size of the
// longest line: UTF-16 after its mark (seen in place), the system's code page otherwise
// (decoded into one buffer). A line ends at CR, LF or CR LF; the last one may end without,
// and Ended says so.
class Lines {
public:
    Lines(const char *bytes, size_t size)
        : unicode(size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                  static_cast<unsigned char>(bytes[1]) == 0xFE),
          at(bytes + (unicode ? 2 : 0)), end(bytes + size)
    {
        if (unicode && (end - at) % 2 != 0) {
            --end;
            cut = true;
        }
    }

    bool Unicode() const { return unicode; }
    // a byte left over after the last UTF-16 character: the file was cut
    bool Cut() const { return cut; }
    // the number of the line last read, from 1
    size_t Number() const { return number; }
    // whether the line last read ended with a line end: the file's last one without may have
    // been cut anywhere
    bool Ended() const { return ended; }

    bool Next(std::wstring_view &line)
    {
        if (again) {
            again = false;
        } else {
            if (at >= end)
                return false;
            if (unicode)
                Next_Unicode();
            else
                Next_Ansi();
        }
        ++number;
        line = current;
        return true;
    }

    // the line last read comes again from the next Next
    void Again()
    {
        again = true;
        --number;
    }

private:
    static wchar_t Unit(const char *at)
    {
        return static_cast<wchar_t>(static_cast<unsigned char>(at[0]) | static_cast<unsigned char>(at[1]) << 8);
    }

    void Next_Unicode()
    {
        const char *stop = at;
        wchar_t last = 0;
        while (stop < end) {
            last = Unit(stop);
            if (last == L'\n' || last == L'\r')
                break;
            stop += 2;
        }
        const size_t length = static_cast<size_t>(stop - at) / 2;
        ended = stop < end;
        if (reinterpret_cast<uintptr_t>(at) % alignof(wchar_t) == 0) {
            // the file's own characters, with no copy
            current = std::wstring_view(reinterpret_cast<const wchar_t *>(at), length);
        } else {
            buffer.resize(length);
            if (length)
                std::memcpy(&buffer[0], at, length * sizeof(wchar_t));
            current = buffer;
        }
        at = stop;
        if (at < end) {
            at += 2;
            if (last == L'\r' && at < end && Unit(at) == L'\n')
                at += 2;
        }
    }

    void Next_Ansi()
    {
        const char *stop = at;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        ended = stop < end;
        buffer.clear();
        Append_Code_Page(at, static_cast<size_t>(stop - at));
        current = buffer;
        at = stop;
        if (at < end) {
            const char last = *at++;
            if (last == '\r' && at < end && *at == '\n')
                ++at;
        }
    }

    // The conversion takes an int: a longer line goes in pieces, never cut inside a
    // double-byte character.
    void Append_Code_Page(const char *text, size_t length)
    {
        const size_t Piece = 1u << 30;
        while (length) {
            size_t piece = length;
            if (piece > Piece) {
                piece = 0;
                while (piece < Piece)
                    piece += IsDBCSLeadByte(static_cast<BYTE>(text[piece])) ? 2 : 1;
            }
            const int count = static_cast<int>(piece);
            const int wide = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
            if (wide > 0) {
                const size_t old = buffer.size();
                buffer.resize(old + static_cast<size_t>(wide));
                MultiByteToWideChar(CP_ACP, 0, text, count, &buffer[old], wide);
            }
            text += piece;
            length -= piece;
        }
    }

    const bool unicode;
    const char *at;
    const char *end;
    bool cut = false;
    bool again = false;
    bool ended = false;
    size_t number = 0;
    std::wstring_view current; // the line last read, in buffer or in the file's bytes
    std::wstring buffer;
};

// One reading of one file: a function for each kind of line and each kind of data.
class Parser {
public:
    Parser(const char *bytes, size_t size, Reg_File_Reader::Sink &sink) : lines(bytes, size), sink(sink) {}

    Reg_File_Reader::Result Run()
    {
        std::wstring_view line;
        if (!lines.Next(line))
            return Reg_File_Reader::Result::Not_Reg_File;
        const Form form = Header(line);
        if (form == Form::None)
            return Reg_File_Reader::Result::Not_Reg_File;
        size_t next_check = Reg_File_Reader::Lines_Between_Stop_Checks;
        while (lines.Next(line)) {
            if (form == Form::Registry)
                Registry_Line(line);
            else if (form == Form::Windows_3_1)
                Windows_3_1_Line(line);
            else
                Unread_Line(line);
            if (lines.Number() >= next_check) {
                if (sink.Stop_Requested())
                    return Reg_File_Reader::Result::Stopped;
                next_check = lines.Number() + Reg_File_Reader::Lines_Between_Stop_Checks;
            }
        }
        if (lines.Cut() && last_told != lines.Number())
            sink.Malformed(lines.Number() + 1, std::wstring());
        return Reg_File_Reader::Result::Read;
    }

private:
    enum class Form {
        None,        // no registry file
        Registry,    // the version 5 or version 4 header
        Windows_3_1, // "REGEDIT" alone
        Unread,      // another header of the editor's, from which it imports nothing
    };
    enum class Section { None, Good, Bad };
    enum class Data { Text, Bytes, Deletion, Refused };
    enum class List_Piece { Ended, Continued, Refused };

    // a value's data as read: its kind, and the text or the typed bytes it holds
    struct Value_Read {
        Data kind = Data::Refused;
        DWORD type = REG_NONE;
        std::wstring text;       // of a text
        std::vector<BYTE> bytes; // of a byte list or a number
        // a list continued over lines keeps its first line, to tell it
        bool continued = false;
        std::wstring first_line;
    };
    // the number of "hex(N)", and the characters it took
    struct Type_Read {
        DWORD number;
        size_t used;
    };

    // The first line alone, blanks before it allowed: the editor takes either header in
    // either encoding.
    static Form Header(std::wstring_view line)
    {
        const std::wstring_view head = Trim_Left(line);
        if (head == Unicode_Header || head == Ansi_Header)
            return Form::Registry;
        if (head == Old_Header)
            return Form::Windows_3_1;
        if (Starts_With(head, Old_Header))
            return Form::Unread;
        return Form::None;
    }

    static bool Is_Header(std::wstring_view content)
    {
        return content == Unicode_Header || content == Ansi_Header || content == Old_Header;
    }

    void Tell(size_t number, std::wstring_view line)
    {
        last_told = lines.Number();
        sink.Malformed(number, std::wstring(line.substr(0, Told_Characters)));
    }

    void Registry_Line(std::wstring_view line)
    {
        const std::wstring_view content = Trim_Left(line);
        if (content.empty() || content[0] == L';')
            return;
        if (content[0] == L'[')
            Section_Line(line, content);
        else if (content[0] == L'@' || content[0] == L'"')
            Value_Line(line, content);
        else if (!Is_Header(content)) // files put one after another keep their headers
            Tell(lines.Number(), line);
    }

    // "[key]" or "[-key]": the name runs to the last "]", and what follows it is not read.
    void Section_Line(std::wstring_view line, std::wstring_view content)
    {
        const bool deletion = content.size() > 1 && content[1] == L'-';
        const size_t start = deletion ? 2 : 1;
        const size_t close = content.rfind(L']');
        std::wstring_view key;
        if (close != std::wstring_view::npos && close > start)
            key = Without_Trailing_Backslashes(content.substr(start, close - start));
        // the name runs to the last "]": cut after an earlier one, it names another key
        if (key.empty() || Has_Nul(key) || !lines.Ended()) {
            Tell(lines.Number(), line);
            section = Section::Bad;
            return;
        }
        key_text.assign(key);
        sink.Section(key_text, deletion);
        section = Section::Good;
    }

    // "name"=data or @=data, blanks allowed around "=". The name and the data are read into
    // the same strings line after line, so that a restore's many values allocate next to nothing.
    void Value_Line(std::wstring_view line, std::wstring_view content)
    {
        const size_t first = lines.Number();
        std::wstring &name = value_name;
        name.clear();
        size_t used = 1;
        if (content[0] == L'"') {
            if (!Unquote(content, name, used) || Has_Nul(name)) {
                Tell(first, line);
                return;
            }
        }
        std::wstring_view rest = Trim_Left(content.substr(used));
        Value_Read &value = value_read;
        Clear(value);
        if (!rest.empty() && rest[0] == L'=')
            Value_Data(line, Trim_Left(rest.substr(1)), value);
        // a cut file's last line reads as a value too, a number or a list short by what was cut
        if (!lines.Ended())
            value.kind = Data::Refused;
        // a continued list's first line is gone from the reading by now: its copy is told
        const std::wstring_view told = value.continued ? std::wstring_view(value.first_line) : line;
        if (section == Section::None) {
            Tell(first, told);
            return;
        }
        if (section == Section::Bad)
            return;
        switch (value.kind) {
        case Data::Text:
            sink.Value(name, REG_SZ, reinterpret_cast<const BYTE *>(value.text.c_str()),
                       static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
            break;
        case Data::Bytes: {
            // Bytes other than NUL behind the data: the registry would take a NUL that
            // follows a text in memory for its terminator and store it too.
            const DWORD size = static_cast<DWORD>(value.bytes.size());
            value.bytes.insert(value.bytes.end(), 2, 0xFF);
            sink.Value(name, value.type, value.bytes.data(), size);
            break;
        }
        case Data::Deletion:
            sink.Delete_Value(name);
            break;
        case Data::Refused:
            Tell(first, told);
            break;
        }
    }

    // what a value read before leaves behind, its strings' room kept
    static void Clear(Value_Read &value)
    {
        value.kind = Data::Refused;
        value.type = REG_NONE;
        value.text.clear();
        value.bytes.clear();
        value.continued = false;
        value.first_line.clear();
    }

    // What follows "=": a quoted text, "-", dword: or a byte list, then blanks and a comment;
    // value comes cleared.
    void Value_Data(std::wstring_view line, std::wstring_view rest, Value_Read &value)
    {
        if (rest.empty())
            return;
        if (rest[0] == L'"') {
            size_t used = 0;
            if (Unquote(rest, value.text, used) && Ends_Line(rest.substr(used)) &&
                value.text.size() < Largest_Value / 2)
                value.kind = Data::Text;
            else
                value.text.clear();
            return;
        }
        if (rest[0] == L'-') {
            if (Ends_Line(rest.substr(1)))
                value.kind = Data::Deletion;
            return;
        }
        if (Starts_With(rest, L"dword:")) {
            if (const std::optional<DWORD> number = Dword_Data(rest.substr(6))) {
                value.kind = Data::Bytes;
                value.type = REG_DWORD;
                const BYTE *start = reinterpret_cast<const BYTE *>(&*number);
                value.bytes.assign(start, start + sizeof(DWORD));
            }
            return;
        }
        if (!Starts_With(rest, L"hex"))
            return;
        Hex_Data(line, rest.substr(3), value);
        // a file in the code page keeps its texts in it, and so the byte lists of texts
        if (value.kind == Data::Bytes && !lines.Unicode() &&
            (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ)) {
            std::optional<std::vector<BYTE>> wide = From_Code_Page(value.bytes);
            if (wide)
                value.bytes = std::move(*wide);
            else
                value.kind = Data::Refused;
        }
    }

    // A quoted text from its opening quote at text[0] into quoted (written over): the text
    // without its escapes, and in used the length it took, closing quote included. The editor
    // refuses "\0" and drops the backslash of any escape it does not know.
    static bool Unquote(std::wstring_view text, std::wstring &quoted, size_t &used)
    {
        quoted.clear();
        // the closing quote first, an escaped one passed over: the text is given its room once
        size_t close = 1;
        while (close < text.size() && text[close] != L'"')
            close += text[close] == L'\\' ? 2 : 1;
        if (close >= text.size())
            return false;
        used = close + 1;
        quoted.reserve(close - 1);
        for (size_t i = 1; i < close; ++i) {
            wchar_t c = text[i];
            if (c == L'\\') {
                c = text[++i];
                if (c == L'0')
                    return false;
                if (c == L'n')
                    c = L'\n';
                else if (c == L'r')
                    c = L'\r';
            }
            quoted.push_back(c);
        }
        return true;
    }

    // dword: then blanks, one to eight hex digits
    static std::optional<DWORD> Dword_Data(std::wstring_view text)
    {
        text = Trim_Left(text);
        DWORD number = 0;
        size_t digits = 0;
        for (; digits < text.size() && Hex_Digit(text[digits]) >= 0; ++digits)
            number = number * 16 + static_cast<DWORD>(Hex_Digit(text[digits]));
        if (digits == 0 || digits > 8 || !Ends_Line(text.substr(digits)))
            return std::nullopt;
        return number;
    }

    // The number of "hex(N)", read as the editor reads it: blanks and a sign allowed before
    // it, none at all for 0, never more than 32 bits; used is 0 when nothing was a number.
    static std::optional<Type_Read> Type_Number(std::wstring_view text)
    {
        size_t i = 0;
        while (i < text.size() && Is_Space(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
            negative = text[i++] == L'-';
        const size_t digits = i;
        unsigned long long value = 0;
        for (; i < text.size() && Hex_Digit(text[i]) >= 0; ++i) {
            value = value * 16 + static_cast<unsigned long long>(Hex_Digit(text[i]));
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        if (i == digits)
            return Type_Read{0, 0};
        return Type_Read{negative ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value), i};
    }

    // hex: or hex(N): then a byte list, continued over the lines its "\" joins; value comes
    // cleared.
    void Hex_Data(std::wstring_view line, std::wstring_view text, Value_Read &value)
    {
        DWORD type = REG_BINARY;
        if (!text.empty() && text[0] == L'(') {
            const std::optional<Type_Read> number = Type_Number(text.substr(1));
            if (!number || number->used + 1 >= text.size() || text[number->used + 1] != L')')
                return;
            type = number->number;
            text = text.substr(number->used + 2);
        }
        if (text.empty() || text[0] != L':')
            return;
        text = Trim_Left(text.substr(1));
        value.bytes.reserve(text.size() / 3 + 3);
        List_Piece piece = Byte_List(text, value.bytes);
        while (piece == List_Piece::Continued) {
            if (!value.continued) {
                value.first_line.assign(line.substr(0, Told_Characters));
                value.continued = true;
            }
            // a list that the file's end breaks off may have been cut there, whole lines and all
            const std::optional<std::wstring_view> more = Continuation();
            if (!more)
                return;
            piece = Byte_List(*more, value.bytes);
        }
        if (piece == List_Piece::Refused || value.bytes.size() > Largest_Value)
            return;
        value.kind = Data::Bytes;
        value.type = type;
    }

    // The next line of a continued list, after its blanks: blank and comment lines are
    // passed over; none when the file ends first or a line that does not begin with a hex
    // digit breaks the list, which is then read again on its own.
    std::optional<std::wstring_view> Continuation()
    {
        std::wstring_view line;
        while (lines.Next(line)) {
            const std::wstring_view more = Trim_Left(line);
            if (more.empty() || more[0] == L';')
                continue;
            if (Hex_Digit(more[0]) >= 0)
                return more;
            lines.Again();
            return std::nullopt;
        }
        return std::nullopt;
    }

    // One line's part of a byte list, its bytes added to list: bytes each followed by a
    // comma, the last comma optional; blanks before a byte, or before the end of the line, a
    // comment, or a "\" after a comma, which continues the list on the next line.
    static List_Piece Byte_List(std::wstring_view text, std::vector<BYTE> &list)
    {
        size_t i = 0;
        for (;;) {
            // a byte may follow here
            while (i < text.size() && Is_Space(text[i]))
                ++i;
            if (i == text.size() || text[i] == L';')
                return List_Piece::Ended;
            if (text[i] == L'\\')
                return Ends_Line(text.substr(i + 1)) ? List_Piece::Continued : List_Piece::Refused;
            const std::optional<BYTE> byte = One_Byte(text, i);
            if (!byte)
                return List_Piece::Refused;
            list.push_back(*byte);
            if (i < text.size() && text[i] == L',') {
                ++i;
                continue;
            }
            return Ends_Line(text.substr(i)) ? List_Piece::Ended : List_Piece::Refused;
        }
    }

    // One byte of a list at text[i], as the editor reads it: a "+" and a "0x" allowed before
    // its digits, leading zeros too; i is left after it.
    static std::optional<BYTE> One_Byte(std::wstring_view text, size_t &i)
    {
        if (text[i] == L'+')
            ++i;
        if (i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
            Hex_Digit(text[i + 2]) >= 0)
            i += 2;
        unsigned value = 0;
        const size_t digits = i;
        for (; i < text.size() && Hex_Digit(text[i]) >= 0; ++i) {
            value = value * 16 + static_cast<unsigned>(Hex_Digit(text[i]));
            if (value > 0xFF)
                return std::nullopt;
        }
        if (i == digits)
            return std::nullopt;
        return static_cast<BYTE>(value);
    }

    // The bytes of a text in the code page, in UTF-16 as the registry takes it; none when
    // they do not convert.
    static std::optional<std::vector<BYTE>> From_Code_Page(const std::vector<BYTE> &bytes)
    {
        if (bytes.empty())
            return std::vector<BYTE>();
        if (bytes.size() > INT_MAX / 2)
            return std::nullopt;
        const char *narrow = reinterpret_cast<const char *>(bytes.data());
        const int count = static_cast<int>(bytes.size());
        const int length = MultiByteToWideChar(CP_ACP, 0, narrow, count, nullptr, 0);
        if (length <= 0)
            return std::nullopt;
        std::vector<BYTE> wide;
        wide.reserve(static_cast<size_t>(length) * sizeof(wchar_t) + 2);
        wide.resize(static_cast<size_t>(length) * sizeof(wchar_t));
        MultiByteToWideChar(CP_ACP, 0, narrow, count, reinterpret_cast<wchar_t *>(wide.data()), length);
        return wide;
    }

    // "HKEY_CLASSES_ROOT\key = text" sets the key's default value. The key runs to the first
    // blank; then a "=" and one space after it are passed over, and the rest is the text.
    // The form reads no other line.
    void Windows_3_1_Line(std::wstring_view line)
    {
        if (!Starts_With(line, Classes_Root)) {
            const std::wstring_view content = Trim_Left(line);
            if (!content.empty() && content[0] != L';')
                Tell(lines.Number(), line);
            return;
        }
        size_t key_end = 0;
        while (key_end < line.size() && !Is_Space(line[key_end]))
            ++key_end;
        const std::wstring_view key = Without_Trailing_Backslashes(line.substr(0, key_end));
        std::wstring_view rest = Trim_Left(line.substr(key_end));
        if (!rest.empty() && rest[0] == L'=') {
            rest.remove_prefix(1);
            if (!rest.empty() && rest[0] == L' ')
                rest.remove_prefix(1);
        }
        // a last line without its line end may hold a text cut short
        if (Has_Nul(key) || rest.size() >= Largest_Value / 2 || !lines.Ended()) {
            Tell(lines.Number(), line);
            return;
        }
        sink.Section(std::wstring(key), false);
        const std::wstring text(rest);
        sink.Value(std::wstring(), REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    // after a header the editor takes and imports nothing from: each line is left out
    void Unread_Line(std::wstring_view line)
    {
        const std::wstring_view content = Trim_Left(line);
        if (!content.empty() && content[0] != L';')
            Tell(lines.Number(), line);
    }

    Lines lines;
    Reg_File_Reader::Sink &sink;
    Section section = Section::None;
    size_t last_told = 0;
    // written over from line to line: a section's name, a value's name and data
    std::wstring key_text;
    std::wstring value_name;
    Value_Read value_read;
};
}

Reg_File_Reader::Result Reg_File_Reader::Read(const char *bytes, size_t size, Sink &sink)
{
    return Parser(bytes, size, sink).Run();
}
