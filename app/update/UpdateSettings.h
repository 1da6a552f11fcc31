#pragma once
// Where the update check and the download go, and whose signature a package must carry.
// Each is a value of the product key under HKLM, with its default when the value is
// missing: the program runs elevated and runs what it downloads, so nothing an unelevated
// program can write decides these.

#include <string>
#include <vector>

struct UpdateSettings {
    // "update_service": the update service's URL.
    std::wstring service_url;
    // "update_namespace": the service's namespace URI.
    std::wstring service_namespace;
    // "update_download_host": the only host a download address may name.
    std::wstring download_host;
    // "update_publisher": the signer's common name a package must be signed by.
    std::wstring publisher;
    // "update_publisher_sha256": the SHA-256 thumbprints (hex, separated by blanks, commas
    // or semicolons) of the signer certificates taken; when set, they replace the name
    // rule. Several allow a renewed certificate.
    std::wstring publisher_pins;

    static UpdateSettings Load();
};
