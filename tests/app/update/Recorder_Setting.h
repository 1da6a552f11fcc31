#pragma once
// What the update tests tell their stand-in installer: the programs the update starts get the
// machine's environment alone, so the stand-in reads its settings from the test's own key.

#include <windows.h>
#include <string>

constexpr const wchar_t *Recorder_Settings_Key = L"Software\\HivekeeperTest\\UpdateRecorder";

// Sets the value name to text, or removes it for null.
inline void Recorder_Setting(const wchar_t *name, const wchar_t *text)
{
    if (!text) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Recorder_Settings_Key, name);
        return;
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, Recorder_Settings_Key, name, REG_SZ, text,
                    static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

// The value as the stand-in reads it; false when it is not there.
inline bool Recorder_Setting_Of(const wchar_t *name, wchar_t *text, DWORD characters)
{
    DWORD size = characters * sizeof(wchar_t);
    return RegGetValueW(HKEY_CURRENT_USER, Recorder_Settings_Key, name, RRF_RT_REG_SZ, nullptr, text, &size) ==
           ERROR_SUCCESS;
}
