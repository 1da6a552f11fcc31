/*
 * Computes SHA-256 digests through Windows CNG and turns them into text. A Hash object wraps one
 * calculation: it is built, asked whether it is Ready, fed with Add and closed with Finish, and
 * its destructor releases the handles on each return path. File and memory input differ only in
 * how they feed it.
 */
#include "File_Digest.h"

#include <bcrypt.h>
#include <cwchar>
#include <vector>

namespace File_Digest {
namespace {
class Hash {
public:
    Hash()
    {
        // A constructor cannot return false, so a failed step leaves hash null; ask Ready before
        // Add or Finish.
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
            algorithm = nullptr;
        else if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)))
            hash = nullptr;
    }
    ~Hash()
    {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    bool Ready() const { return hash != nullptr; }
    bool Add(const void *bytes, ULONG count)
    {
        return BCRYPT_SUCCESS(BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void *>(bytes)), count, 0));
    }
    bool Finish(Digest &digest) { return BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), 32, 0)); }

private:
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};
}

bool Sha256(HANDLE file, Digest &digest)
{
    Hash hash;
    // The caller may have read from the handle already, so its file pointer goes back to the start
    // first.
    LARGE_INTEGER start = {};
    if (!hash.Ready() || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    std::vector<BYTE> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return false;
        if (read == 0)
            break;
        if (!hash.Add(buffer.data(), read))
            return false;
    }
    return hash.Finish(digest);
}

bool Sha256_Of_Bytes(const void *bytes, size_t size, Digest &digest)
{
    Hash hash;
    if (!hash.Ready())
        return false;
    const BYTE *next = static_cast<const BYTE *>(bytes);
    // one call takes at most a ULONG of bytes
    for (size_t left = size; left > 0;) {
        // A size of 0x90000000 goes in as 0x40000000, 0x40000000 and 0x10000000; size 0 skips the
        // loop and gives the digest of empty input.
        const ULONG part = static_cast<ULONG>(left < 0x40000000u ? left : 0x40000000u);
        if (!hash.Add(next, part))
            return false;
        next += part;
        left -= part;
    }
    return hash.Finish(digest);
}

bool Sha256_Of_Text(const std::wstring &text, Digest &digest)
{
    return Sha256_Of_Bytes(text.data(), text.size() * sizeof(wchar_t), digest);
}

std::wstring Hex(const Digest &digest)
{
    std::wstring text;
    // Two digits and the terminating null; zero padding turns 10 into 0A, which keeps the text at
    // 64 digits.
    wchar_t pair[3];
    for (BYTE byte : digest) {
        swprintf(pair, 3, L"%02X", byte);
        text += pair;
    }
    return text;
}
}
