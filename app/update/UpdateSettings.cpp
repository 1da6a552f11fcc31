#include "UpdateSettings.h"

#include <windows.h>
#include "ARegistry.h"
#include "AString.h"
#include "ProgramIdentity.h"

namespace {
std::wstring Read_Setting(HKEY key, const wchar_t *name, const wchar_t *fallback)
{
    AString text;
    DWORD type = 0;
    if (key && ReadTextValue(key, name, text, &type) && (type == REG_SZ || type == REG_EXPAND_SZ) && text.c_str()[0] != 0)
        return std::wstring(text.c_str());
    return fallback;
}
}

UpdateSettings UpdateSettings::Load()
{
    HKEY key = nullptr;
    if (!OpenOrCreateKey(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, key, false))
        key = nullptr;
    UpdateSettings settings;
    settings.service_url = Read_Setting(key, L"update_service", L"https://update.quillmark-hivekeeper.com/updateservice.asmx");
    settings.service_namespace = Read_Setting(key, L"update_namespace", L"http://update.quillmark-hivekeeper.com/updateservice/");
    settings.download_host = Read_Setting(key, L"update_download_host", L"download.quillmark-hivekeeper.com");
    settings.publisher = Read_Setting(key, L"update_publisher", L"Quillmark Software");
    if (key)
        CloseKey(key);
    return settings;
}
