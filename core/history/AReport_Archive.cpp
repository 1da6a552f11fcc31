/*
 * Reads a report file whole, within a size limit, and checks its header and counts as plain tokens
 * before the serialization library parses them. Checked_Text does this for loading, and
 * With_Line_Ends prepares text for saving.
 */
#include "AReport_Archive.h"

#include <boost/archive/basic_archive.hpp>
#include <windows.h>
#include <cstdint>
#include <vector>

namespace {
// 22 characters; sizeof also counts the closing zero, hence the 1 taken off where the length is
// compared.
const char Signature[] = "serialization::archive";

bool Is_Space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A decimal number that fits an unsigned 32-bit count: digits only, no sign.
bool Is_Count(const std::string &token, uint64_t &value)
{
    // Ten digits at most reach 9999999999, which the 64-bit value holds without overflow; the last
    // test then passes 4294967295 and refuses 4294967296.
    if (token.empty() || token.size() > 10)
        return false;
    value = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 0xFFFFFFFFull;
}
}

// Expects bare LF line ends: a CR is put before each LF, so a text that already had CR LF would
// end its lines in CR CR LF.
std::string AReport_Archive::With_Line_Ends(const std::string &text)
{
    std::string lines;
    lines.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return lines;
}

std::string AReport_Archive::Checked_Text(const std::wstring &path, bool &opened, std::wstring &problem)
{
    opened = false;
    problem.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    // Set before the size is looked at, so that an oversized or unreadable file is reported as
    // damaged and not taken for one that did not open.
    opened = true;
    LARGE_INTEGER size = {};
    std::string bytes;
    if (!GetFileSizeEx(file, &size))
        problem = L"damaged file: its size cannot be read";
    else if (size.QuadPart > static_cast<LONGLONG>(Max_Bytes))
        problem = L"damaged file: far larger than a report";
    else {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!bytes.empty() && (!ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                               got != bytes.size()))
            problem = L"damaged file: it cannot be read";
    }
    CloseHandle(file);
    if (!problem.empty())
        return std::string();

    // the tokens with the offset each begins at
    std::vector<std::pair<size_t, std::string>> tokens;
    for (size_t at = 0; at < bytes.size();) {
        while (at < bytes.size() && Is_Space(bytes[at]))
            ++at;
        size_t end = at;
        while (end < bytes.size() && !Is_Space(bytes[end]))
            ++end;
        if (end > at)
            tokens.emplace_back(at, bytes.substr(at, end - at));
        at = end;
    }
    // the header string's length is exactly that of the signature, never what a file claims
    uint64_t version = 0;
    // The token count is tested first, as the other tests index the first three. The version must
    // lie between 1 and the newest the linked library writes.
    if (tokens.size() < 3 || tokens[0].second != std::to_string(sizeof Signature - 1) ||
        tokens[1].second != Signature || !Is_Count(tokens[2].second, version) || version == 0 ||
        version > boost::archive::BOOST_ARCHIVE_VERSION()) {
        problem = L"damaged file: not a report archive";
        return std::string();
    }
    for (size_t i = 3; i < tokens.size(); ++i) {
        uint64_t value = 0;
        if (!Is_Count(tokens[i].second, value)) {
            problem = L"damaged file: a count that is no number from 0 to 4294967295";
            // The text is cut where the faulty token begins, so the counts before it can still be
            // loaded. In "22 serialization::archive 10 7 -1 8" the "-1" begins at offset 31, and
            // the 31 bytes ending in "7 " are returned.
            return bytes.substr(0, tokens[i].first);
        }
    }
    return bytes;
}
