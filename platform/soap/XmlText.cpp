/*
 * Converts text between the program's UTF-16 and XML in UTF-8. Escape works on one UTF-16 unit at
 * a time, so surrogate pairs pass through whole; the two converters ask Windows for the size first
 * and then fill a string of that size.
 */
#include "XmlText.h"

#include <windows.h>

namespace XmlText {

std::wstring Escape(const std::wstring &text)
{
    std::wstring out;
    // Room for some growth: 80 characters reserve 90, and longer results simply reallocate.
    out.reserve(text.size() + text.size() / 8);
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&apos;"; break;
        case L'\r': out += L"&#13;"; break;
        default:
            if ((c < 0x20 && c != L'\t' && c != L'\n') || c == 0xFFFE || c == 0xFFFF)
                out += static_cast<wchar_t>(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

std::string To_Utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    // Windows fails on a length of 0, hence the early return above. As the length is passed, no
    // terminator is counted or written.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring From_Utf8(const std::string &bytes)
{
    if (bytes.empty())
        return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], size);
    return out;
}

}
