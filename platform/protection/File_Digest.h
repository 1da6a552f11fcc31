#pragma once
// The SHA-256 of a file's content, read through a handle the caller opened (and holds).

#include <windows.h>
#include <array>
#include <string>

namespace File_Digest {
using Digest = std::array<BYTE, 32>;
// Reads the file from its start to its end; false when a read or the hash failed.
bool Sha256(HANDLE file, Digest &digest);
// 64 hexadecimal digits, upper case.
std::wstring Hex(const Digest &digest);
// The SHA-256 of bytes in memory.
bool Sha256_Of_Bytes(const void *bytes, size_t size, Digest &digest);
// The SHA-256 of a text (its UTF-16 bytes).
bool Sha256_Of_Text(const std::wstring &text, Digest &digest);
}
