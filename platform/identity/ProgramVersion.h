#pragma once
// The program's own product version, for the settings page and the update check, and the
// packed form versions are compared in:
// main, minor, build1, build2 as 16-bit parts, main in the highest bits.

#include <cstdint>
#include <string>

using PackedVersion = uint64_t;

// The ProductVersion of the module's version block with ", " as "." ("2, 0, 1" gives
// "2.0.1"); empty when there is no block or no such value. Null: the running program.
std::wstring Get_Product_Version(const wchar_t *module_path = nullptr);
// Four numbers, each after one separator character of any kind; a part that cannot be
// read leaves it and every later part at 0.
PackedVersion Parse_Version(const std::wstring &text);
PackedVersion Get_Own_Version();
PackedVersion Pack_Version(unsigned main, unsigned minor, unsigned build1, unsigned build2);
