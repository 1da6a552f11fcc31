#pragma once
// Base64 (RFC 4648, with padding, no line breaks) for the binary elements of a SOAP request.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Base64 {
std::string Encode(const void *data, size_t size);
// False on a character outside the alphabet or a length that is not a multiple of four.
bool Decode(const std::string &text, std::vector<uint8_t> &data);
}
