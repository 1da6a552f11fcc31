#include "Registry_Names.h"

#include <atomic>
#include <string_view>
#include "Registry_Without_Links.h"

namespace {
std::atomic<Registry_Names::Teller> told_to{nullptr};

// the longest names the registry keeps, terminator included
const size_t Longest_Key_Name = 256, Longest_Value_Name = 16384;
}

void Registry_Names::Tell_To(Teller teller)
{
    told_to = teller;
}

Registry_Names::Registry_Names(HKEY key, Kind kind, bool with_data, DWORD first, DWORD end)
    : key(key), kind(kind), with_data(with_data && kind == Values), next(first), end(end)
{
    DWORD subkeys = 0, longest_subkey = 0, values = 0, longest_value = 0, largest = 0;
    error = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest_subkey, nullptr, &values,
                             &longest_value, this->with_data ? &largest : nullptr, nullptr, nullptr);
    counted = error == ERROR_SUCCESS;
    if (!counted)
        return;
    const DWORD count = kind == Subkeys ? subkeys : values;
    if (this->end > count)
        this->end = count;
    buffer.resize((kind == Subkeys ? longest_subkey : longest_value) + 2);
    if (this->with_data)
        data.resize(largest + 2);
}

bool Registry_Names::Next()
{
    // a key that could not tell its count lists nothing, and keeps saying why
    if (!counted)
        return false;
    error = ERROR_SUCCESS;
    while (next < end) {
        at = next++;
        DWORD length = 0;
        LONG result = ERROR_MORE_DATA;
        // a name or value that grew since the key was asked gets a larger buffer, a few times at most
        for (int attempt = 0; result == ERROR_MORE_DATA && attempt < 8; ++attempt) {
            length = static_cast<DWORD>(buffer.size());
            size = static_cast<DWORD>(data.size());
            result = kind == Subkeys
                         ? RegEnumKeyExW(key, at, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                         : RegEnumValueW(key, at, buffer.data(), &length, nullptr, &type,
                                         with_data ? data.data() : nullptr, with_data ? &size : nullptr);
            if (result != ERROR_MORE_DATA)
                break;
            const size_t longest = kind == Subkeys ? Longest_Key_Name : Longest_Value_Name;
            if (buffer.size() < longest)
                buffer.resize(longest);
            else if (with_data)
                data.resize(size >= data.size() ? static_cast<size_t>(size) + 2 : data.size() * 2);
        }
        if (result == ERROR_NO_MORE_ITEMS) {
            // fewer than when the key was asked: none after this one
            end = at;
            return false;
        }
        if (result != ERROR_SUCCESS) {
            error = result;
            return false;
        }
        const std::wstring_view counted(buffer.data(), length);
        if (Registry_Without_Links::Cut_By_Nul(buffer.data(), length)) {
            ++cut;
            if (Teller teller = told_to)
                teller(L"A name holding a NUL is left out: " + Registry_Without_Links::Key_Name(key) +
                       (kind == Subkeys ? L"\\" : L" \"") +
                       Registry_Without_Links::Shown(counted) + (kind == Subkeys ? L"" : L"\""));
            continue;
        }
        name.assign(counted);
        return true;
    }
    return false;
}

bool Registry_Names::Next_Readable()
{
    // each failed name moves Next on by one, so this ends; a count failure never moves it
    while (counted) {
        if (Next())
            return true;
        if (error == ERROR_SUCCESS)
            return false;
    }
    return false;
}

std::vector<std::wstring> Registry_Names::All()
{
    std::vector<std::wstring> names;
    while (Next())
        names.push_back(name);
    return names;
}
