#pragma once
// Whether a downloaded package may run: its Authenticode signature verifies over the whole
// chain and its signer is the configured publisher. The program runs elevated and runs what
// it downloads, so nothing else passes.

#include <windows.h>
#include <string>

class PackageVerifier {
public:
    virtual ~PackageVerifier() = default;
    // file: the package, open for reading with no write or delete sharing. failure: the
    // text to show when the answer is false.
    virtual bool Verify(HANDLE file, const std::wstring &path, std::wstring &failure) = 0;
};

class AuthenticodeVerifier : public PackageVerifier {
public:
    explicit AuthenticodeVerifier(std::wstring publisher) : publisher(std::move(publisher)) {}
    bool Verify(HANDLE file, const std::wstring &path, std::wstring &failure) override;

private:
    std::wstring publisher;
};

// The system's text for an error code, without its line break.
std::wstring System_Error_Text(DWORD code);
