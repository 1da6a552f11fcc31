/*
 * Turns bytes into padded Base64 text and back, keeping no state between calls. Encode takes three
 * bytes at a time and writes four characters. Decode reverses this, looks characters up through
 * Value_Of and refuses text that breaks the form.
 */
#include "Base64.h"

namespace Base64 {

namespace {
const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value_Of(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}

std::string Encode(const void *data, size_t size)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    // One byte left over fills two characters: 0x4D splits into 010011 and 010000, giving "TQ==".
    if (size - i == 1) {
        uint32_t v = bytes[i] << 16;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool Decode(const std::string &text, std::vector<uint8_t> &data)
{
    // A failure in a later group leaves the bytes of the groups before it, so data counts only
    // when the result is true.
    data.clear();
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Only another pad sign may follow a pad sign, so "TQ=A" is refused.
            if (pad)
                return false;
            v[k] = Value_Of(c);
            if (v[k] < 0)
                return false;
        }
        uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        // Each pad sign drops one byte: "TQ==" makes n 0x4D0000, and only 0x4D is stored.
        data.push_back(static_cast<uint8_t>(n >> 16));
        if (pad < 2)
            data.push_back(static_cast<uint8_t>(n >> 8));
        if (pad < 1)
            data.push_back(static_cast<uint8_t>(n));
    }
    return true;
}

}
