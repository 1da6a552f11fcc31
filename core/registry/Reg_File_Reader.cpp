#include "Reg_File_Reader.h"

#include <string_view>

namespace {
const wchar_t Unicode_Header[] = L"Windows Registry Editor Version 5.00";
const wchar_t Ansi_Header[] = L"REGEDIT4";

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

std::wstring_view Trim_Right(std::wstring_view text)
{
    size_t end = text.size();
    while (end > 0 && Is_Space(text[end - 1]))
        --end;
    return text.substr(0, end);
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

bool Starts_With_No_Case(std::wstring_view text, std::wstring_view start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i) {
        if (towlower(text[i]) != start[i])
            return false;
    }
    return true;
}

// A quoted text from its opening quote at text[0]: the text without its escapes and the
// length used, closing quote included; false when it does not close.
bool Unquote(std::wstring_view text, std::wstring &out, size_t &used)
{
    out.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'"') {
            used = i + 1;
            return true;
        }
        if (c == L'\\' && i + 1 < text.size()) {
            wchar_t next = text[++i];
            switch (next) {
            case L'\\':
            case L'"':
                out.push_back(next);
                break;
            case L'n':
                out.push_back(L'\n');
                break;
            case L'r':
                out.push_back(L'\r');
                break;
            default:
                // not an escape the format has: both stay as they stand
                out.push_back(L'\\');
                out.push_back(next);
                break;
            }
            continue;
        }
        out.push_back(c);
    }
    return false;
}

// "xx,xx,..." (spaces allowed around each byte; nothing at all for no data)
bool Parse_Bytes(std::wstring_view text, std::vector<BYTE> &data)
{
    data.clear();
    text = Trim_Right(Trim_Left(text));
    if (text.empty())
        return true;
    data.reserve(text.size() / 3 + 1);
    size_t i = 0;
    for (;;) {
        while (i < text.size() && Is_Space(text[i]))
            ++i;
        int value = 0, digits = 0;
        while (i < text.size() && digits < 3) {
            int digit = Hex_Digit(text[i]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 2)
            return false;
        data.push_back(static_cast<BYTE>(value));
        while (i < text.size() && Is_Space(text[i]))
            ++i;
        if (i == text.size())
            return true;
        if (text[i] != L',')
            return false;
        ++i;
    }
}

void Text_Bytes(const std::wstring &text, std::vector<BYTE> &data)
{
    // with its terminating NUL, as the format means a quoted text
    const BYTE *start = reinterpret_cast<const BYTE *>(text.c_str());
    data.assign(start, start + (text.size() + 1) * sizeof(wchar_t));
}
}

bool Reg_File_Reader::Parse_Data(const std::wstring &whole, bool unicode, DWORD &type, std::vector<BYTE> &data)
{
    std::wstring_view text = Trim_Right(Trim_Left(whole));
    if (!text.empty() && text[0] == L'"') {
        std::wstring value;
        size_t used = 0;
        if (!Unquote(text, value, used) || used != text.size())
            return false;
        type = REG_SZ;
        Text_Bytes(value, data);
        return true;
    }
    if (Starts_With_No_Case(text, L"dword:")) {
        std::wstring_view digits = text.substr(6);
        if (digits.empty() || digits.size() > 8)
            return false;
        DWORD number = 0;
        for (wchar_t c : digits) {
            int digit = Hex_Digit(c);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<DWORD>(digit);
        }
        type = REG_DWORD;
        const BYTE *start = reinterpret_cast<const BYTE *>(&number);
        data.assign(start, start + sizeof(number));
        return true;
    }
    if (!Starts_With_No_Case(text, L"hex"))
        return false;
    size_t colon = 3;
    type = REG_BINARY;
    if (text.size() > 3 && text[3] == L'(') {
        size_t close = text.find(L')', 4);
        if (close == std::wstring_view::npos || close == 4 || close > 12)
            return false;
        DWORD number = 0;
        for (size_t i = 4; i < close; ++i) {
            int digit = Hex_Digit(text[i]);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<DWORD>(digit);
        }
        type = number;
        colon = close + 1;
    }
    if (colon >= text.size() || text[colon] != L':' || !Parse_Bytes(text.substr(colon + 1), data))
        return false;
    if (!unicode && (type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && !data.empty()) {
        // the earlier format keeps these texts in the code page: the registry takes UTF-16
        int length = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(data.data()),
                                         static_cast<int>(data.size()), nullptr, 0);
        if (length <= 0)
            return false;
        std::vector<BYTE> wide(static_cast<size_t>(length) * sizeof(wchar_t));
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()),
                            reinterpret_cast<wchar_t *>(wide.data()), length);
        data.swap(wide);
    }
    return true;
}

Reg_File_Reader::Result Reg_File_Reader::Read(const char *bytes, size_t size, Sink &sink)
{
    std::wstring text;
    const bool unicode = size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                         static_cast<unsigned char>(bytes[1]) == 0xFE;
    // a byte left over is half a character: the file was cut
    bool cut = false;
    if (unicode) {
        text.assign(reinterpret_cast<const wchar_t *>(bytes + 2), (size - 2) / sizeof(wchar_t));
        cut = (size - 2) % sizeof(wchar_t) != 0;
    } else if (size > 0) {
        int length = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
        if (length <= 0)
            return Result::Not_Reg_File;
        text.assign(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), &text[0], length);
    }

    enum class State { None, Good, Bad };
    State section = State::None;
    bool header_seen = false;
    size_t line_number = 0;
    size_t begin = 0;
    std::wstring logical, name;
    std::vector<BYTE> data;
    // one physical line at a time; ended tells whether a line break ended it
    auto next_line = [&](std::wstring_view &line, bool &ended) -> bool {
        if (begin >= text.size())
            return false;
        size_t end = text.find(L'\n', begin);
        ended = end != std::wstring::npos;
        if (!ended)
            end = text.size();
        line = std::wstring_view(text).substr(begin, end - begin);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        begin = end + 1;
        ++line_number;
        return true;
    };

    size_t last_told = 0;
    auto tell = [&](size_t number, std::wstring_view bad) {
        last_told = line_number;
        sink.Malformed(number, std::wstring(bad));
    };

    std::wstring_view line;
    bool ended = true;
    while (next_line(line, ended)) {
        if (line_number % 4096 == 0 && sink.Stop_Requested())
            return Result::Stopped;
        std::wstring_view content = Trim_Left(line);
        if (!header_seen) {
            if (content.empty())
                continue;
            if (Trim_Right(content) != (unicode ? Unicode_Header : Ansi_Header))
                return Result::Not_Reg_File;
            header_seen = true;
            continue;
        }
        if (content.empty() || content[0] == L';')
            continue;
        const size_t first_line = line_number;
        if (content[0] == L'[') {
            std::wstring_view header = Trim_Right(content);
            const bool deletion = header.size() > 1 && header[1] == L'-';
            const size_t start = deletion ? 2 : 1;
            if (header.size() < start + 2 || header.back() != L']') {
                tell(first_line, line);
                section = State::Bad;
                continue;
            }
            sink.Section(std::wstring(header.substr(start, header.size() - 1 - start)), deletion);
            section = State::Good;
            continue;
        }
        if (content[0] != L'@' && content[0] != L'"') {
            tell(first_line, line);
            continue;
        }
        size_t used = 1;
        if (content[0] == L'@')
            name.clear();
        else if (!Unquote(content, name, used))
            used = 0;
        std::wstring_view rest = used ? Trim_Left(content.substr(used)) : std::wstring_view();
        bool readable = used != 0 && !rest.empty() && rest[0] == L'=';
        rest = readable ? Trim_Left(rest.substr(1)) : rest;
        // a byte list goes on over the lines that its trailing "\" joins
        logical.assign(rest.data(), rest.size());
        if (readable && Starts_With_No_Case(rest, L"hex")) {
            while (ended) {
                std::wstring_view joined = Trim_Right(logical);
                if (joined.empty() || joined.back() != L'\\')
                    break;
                logical.resize(joined.size() - 1);
                std::wstring_view more;
                if (!next_line(more, ended)) {
                    ended = false; // the file ends inside the list
                    break;
                }
                more = Trim_Left(more);
                logical.append(more.data(), more.size());
            }
        }
        // a last line without its line end may have been cut anywhere
        readable = readable && ended;
        if (section != State::Good) {
            if (section == State::None)
                tell(first_line, line);
            continue;
        }
        if (readable && Trim_Right(logical) == L"-") {
            sink.Delete_Value(name);
            continue;
        }
        DWORD type = REG_NONE;
        if (readable && Parse_Data(logical, unicode, type, data)) {
            // Bytes other than NUL behind the data: the registry would take a NUL that
            // follows a text in memory for its terminator and store it too.
            const DWORD value_size = static_cast<DWORD>(data.size());
            data.insert(data.end(), 2, 0xFF);
            sink.Value(name, type, data.data(), value_size);
        }
        else
            tell(first_line, line);
    }
    if (!header_seen)
        return Result::Not_Reg_File;
    if (cut && last_told != line_number)
        sink.Malformed(line_number + 1, std::wstring());
    return Result::Read;
}
