#pragma once
// Where the update check and the download go, and whose signature a package must carry.
// Each is a value of the product key, with its default when the value is missing.

#include <string>

struct UpdateSettings {
    // "update_service": the update service's URL.
    std::wstring service_url;
    // "update_namespace": the service's namespace URI.
    std::wstring service_namespace;
    // "update_download_host": the only host a download address may name.
    std::wstring download_host;
    // "update_publisher": the signer's name a package must be signed by.
    std::wstring publisher;

    static UpdateSettings Load();
};
