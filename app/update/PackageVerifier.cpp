/*
 * Decides whether a package file is signed by the expected publisher, and gives the text to show
 * when it is not. Verify first has Windows check the signature, then takes the signer's
 * certificate from the state of that check and hands it to Accept_Signer. That asks who the signer
 * is, by pinned hash or by common name, and then whether the chain ends in a root of the machine.
 * The certificate belongs to the state of the check, so the state is closed only after these
 * questions are answered.
 */
#include "PackageVerifier.h"
#include "Error_Text.h"

#include <bcrypt.h>
#include <softpub.h>
#include <wintrust.h>
#include <cwctype>
#include <vector>
#include "AsLanguage_Manager.h"
#include "Text_Ids.h"

namespace {
const int TEXT_NOT_SIGNED_BY = Text_Id::The_Update_Package_Is_Not, TEXT_NO_MACHINE_ROOT = Text_Id::The_Update_Packages_Signature_Does;

std::wstring Not_Signed_Text(const AsLanguage_Manager *language, const std::wstring &publisher)
{
    return AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, TEXT_NOT_SIGNED_BY), {publisher});
}
}

// When the system has no text for the code, the number itself is shown: 5 becomes "Error
// 0x00000005".
std::wstring System_Error_Text(DWORD code)
{
    std::wstring text = Error_Text::Of(code);
    if (text.empty()) {
        wchar_t number[32];
        swprintf(number, 32, L"Error 0x%08lX", static_cast<unsigned long>(code));
        text = number;
    }
    return text;
}

// Hashes the whole encoded certificate, so a renewed certificate gives another value even under
// the same name. Callers must treat the empty result as a failure, never as a value to compare.
std::wstring Certificate_Sha256(PCCERT_CONTEXT certificate)
{
    if (!certificate || !certificate->pbCertEncoded)
        return std::wstring();
    unsigned char digest[32] = {};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return std::wstring();
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool made = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)) &&
                BCRYPT_SUCCESS(BCryptHashData(hash, certificate->pbCertEncoded, certificate->cbCertEncoded, 0)) &&
                BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof(digest), 0));
    // The handle is still null when creating the hash failed. It is destroyed before the provider
    // it was made from is closed.
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!made)
        return std::wstring();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    // Each byte gives two digits, high half first: 0xA3 becomes "A3", so the text has 64
    // characters.
    for (unsigned char byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

bool Is_Trusted_Signer(PCCERT_CONTEXT certificate, const std::wstring &publisher, const std::wstring &pins)
{
    if (!certificate)
        return false;
    // Text made of separators alone counts as no pins, and the common name decides. As soon as
    // anything else is in it, the name is not looked at, even when no pin matches.
    if (pins.find_first_not_of(L" \t,;") != std::wstring::npos) {
        const std::wstring own = Certificate_Sha256(certificate);
        if (own.empty())
            return false;
        size_t at = 0;
        while ((at = pins.find_first_not_of(L" \t,;", at)) != std::wstring::npos) {
            size_t end = pins.find_first_of(L" \t,;", at);
            std::wstring pin = pins.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
            // Certificate_Sha256 writes upper case, so pins in lower case match only after this.
            for (wchar_t &c : pin)
                c = static_cast<wchar_t>(std::towupper(c));
            if (pin == own)
                return true;
            // After the last pin this is npos, from which the next search finds nothing, and the
            // loop ends.
            at = end;
        }
        return false;
    }
    if (publisher.empty())
        return false;
    // the common name alone: the display name would fall back to other fields of the subject
    DWORD length = CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char *>(szOID_COMMON_NAME),
                                      nullptr, 0);
    // The length includes the terminating null, so 1 means that the certificate has no common
    // name.
    if (length <= 1)
        return false;
    std::vector<wchar_t> name(length, L'\0');
    CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char *>(szOID_COMMON_NAME), name.data(),
                       length);
    return publisher == name.data();
}

bool Chains_To_Machine_Root(PCCERT_CONTEXT certificate, HCERTSTORE extra, HCERTCHAINENGINE engine)
{
    if (!certificate)
        return false;
    CERT_CHAIN_PARA parameters = {};
    parameters.cbSize = sizeof(parameters);
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(engine, certificate, nullptr, extra, &parameters, 0, nullptr, &chain) || !chain)
        return false;
    // time and revocation were the signature check's; here only where the chain ends counts
    const DWORD broken = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_NOT_SIGNATURE_VALID |
                         CERT_TRUST_IS_CYCLIC | CERT_TRUST_IS_EXPLICIT_DISTRUST;
    // Only the errors in broken count: a chain whose sole error is an expired certificate still
    // passes here.
    const bool rooted = chain->cChain > 0 && !(chain->TrustStatus.dwErrorStatus & broken);
    CertFreeCertificateChain(chain);
    return rooted;
}

bool Accept_Signer(PCCERT_CONTEXT certificate, HCERTSTORE extra, const std::wstring &publisher,
                   const std::wstring &pins, std::wstring &failure, const AsLanguage_Manager *language)
{
    if (!Is_Trusted_Signer(certificate, publisher, pins)) {
        failure = Not_Signed_Text(language, publisher);
        return false;
    }
    // WinVerifyTrust also takes the user's own root store, which the user's programs can add to
    if (!Chains_To_Machine_Root(certificate, extra)) {
        failure = AsLanguage_Manager::Text_Of(language, TEXT_NO_MACHINE_ROOT);
        return false;
    }
    return true;
}

bool AuthenticodeVerifier::Verify(HANDLE file, const std::wstring &path, std::wstring &failure)
{
    WINTRUST_FILE_INFO file_info = {};
    // The open handle goes along with the path, so the check reads the file the caller holds open.
    file_info.cbStruct = sizeof(file_info);
    file_info.pcwszFilePath = path.c_str();
    file_info.hFile = file;

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file_info;
    // Keeps the provider's state in hWVTStateData after the call. The signer is read from it
    // below, and it stays allocated until the closing call.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window tells the check that no user is there to be asked.
    LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool trusted = status == ERROR_SUCCESS;
    if (!trusted)
        failure = System_Error_Text(static_cast<DWORD>(status));

    if (trusted) {
        // a valid signature of anybody else is no update of ours
        trusted = false;
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        // Takes the first signer itself, not a countersigner such as a timestamp. Entry 0 of its
        // chain is the signer's own certificate.
        CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        if (signer && signer->csCertChain > 0 && signer->pasCertChain && signer->pasCertChain[0].pCert)
            trusted = Accept_Signer(signer->pasCertChain[0].pCert, signer->pasCertChain[0].pCert->hCertStore,
                                    publisher, pins, failure, language);
        else
            failure = Not_Signed_Text(language, publisher);
    }
    // Runs after a failed check too, since the state must be released either way. The result of
    // this call is not used, so trusted keeps its answer.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return trusted;
}
