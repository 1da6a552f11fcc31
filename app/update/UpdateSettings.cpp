#include "UpdateSettings.h"

#include "MachineSetting.h"

UpdateSettings UpdateSettings::Load()
{
    UpdateSettings settings;
    settings.service_url =
        MachineSetting::Read(L"update_service", L"https://update.quillmark.example/updateservice.asmx");
    settings.service_namespace =
        MachineSetting::Read(L"update_namespace", L"http://update.quillmark.example/updateservice/");
    settings.download_host = MachineSetting::Read(L"update_download_host", L"download.quillmark.example");
    settings.publisher = MachineSetting::Read(L"update_publisher", L"Quillmark Software");
    settings.publisher_pins = MachineSetting::Read(L"update_publisher_sha256", L"");
    return settings;
}
