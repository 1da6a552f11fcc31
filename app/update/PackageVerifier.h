#pragma once
// Whether a downloaded package may run: its Authenticode signature verifies over the whole
// chain and its signer is the configured publisher. The program runs elevated and runs what
// it downloads, so nothing else passes.

#include <windows.h>
#include <wincrypt.h>
#include <string>

class AsLanguage_Manager;

class PackageVerifier {
public:
    virtual ~PackageVerifier() = default;
    // file: the package, open for reading with no write or delete sharing. failure: the
    // text to show when the answer is false.
    virtual bool Verify(HANDLE file, const std::wstring &path, std::wstring &failure) = 0;
};

class AuthenticodeVerifier : public PackageVerifier {
public:
    // pins: see Is_Trusted_Signer. language: that of the failure texts (none: English).
    AuthenticodeVerifier(std::wstring publisher, std::wstring pins, const AsLanguage_Manager *language = nullptr)
        : publisher(std::move(publisher)), pins(std::move(pins)), language(language)
    {
    }
    bool Verify(HANDLE file, const std::wstring &path, std::wstring &failure) override;

private:
    std::wstring publisher;
    std::wstring pins;
    const AsLanguage_Manager *language;
};

// Whether the signer's certificate is the publisher's. With pins (SHA-256 thumbprints in
// hex, separated by blanks, commas or semicolons) set, only a certificate of one of them
// passes, and a pin text that holds no well-formed thumbprint lets none pass; without,
// the certificate's common name must be the publisher, exactly.
bool Is_Trusted_Signer(PCCERT_CONTEXT certificate, const std::wstring &publisher, const std::wstring &pins);
// Whether the certificate's chain, built with the certificates in extra, ends in a root of
// the local machine's store (the engine is HCCE_LOCAL_MACHINE but in tests); the user's
// own root store, which any unelevated program of the user can add to, counts for nothing.
bool Chains_To_Machine_Root(PCCERT_CONTEXT certificate, HCERTSTORE extra,
                            HCERTCHAINENGINE engine = HCCE_LOCAL_MACHINE);
// The signer of a package whose signature verified: the publisher's (Is_Trusted_Signer) and
// rooted in this computer's store; else false with the text for the user, in the language
// given (none: English), in failure.
bool Accept_Signer(PCCERT_CONTEXT certificate, HCERTSTORE extra, const std::wstring &publisher,
                   const std::wstring &pins, std::wstring &failure, const AsLanguage_Manager *language = nullptr);
// The SHA-256 of the certificate's encoding in upper-case hex; empty when it cannot be made.
std::wstring Certificate_Sha256(PCCERT_CONTEXT certificate);

// The system's text for an error code, without its line break.
std::wstring System_Error_Text(DWORD code);
