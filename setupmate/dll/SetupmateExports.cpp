// The custom actions of the setup package. Each takes the installation's handle (only
// SetDownloaderParams uses it) and keeps nothing between calls.

#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <shlobj.h>
#include <string>
#include <vector>

#include "CDesktopServiceT.h"
#include "CountryLookup.h"
#include "FolderRemoval.h"
#include "InstallerNames.h"
#include "InstallerRegistry.h"
#include "ProgramIdentity.h"
#include "Registry_Without_Links.h"
#include "RunningCopy.h"

using namespace InstallerRegistry;

namespace {
const wchar_t *const Product_Key = ProgramIdentity::Product_Key;
const wchar_t *const Maker_Key = InstallerNames::Maker_Key;

bool Write_Text(HKEY key, const wchar_t *name, const std::wstring &text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool Write_Dword(HKEY key, const wchar_t *name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

LSTATUS Read_Text_Of(const wchar_t *subkey, const wchar_t *name, std::wstring &text)
{
    HKEY key = nullptr;
    LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = Read_Text(key, name, text);
    RegCloseKey(key);
    return result;
}

// The product key opened with the access, handed to the action and closed again; the
// failure to open it is the result. One to be changed is taken as itself: the user may put a
// link in its place, or on the way, that leads the change into a key of the machine's.
template <typename Action>
UINT With_Product_Key(REGSAM access, Action action)
{
    HKEY key = nullptr;
    LSTATUS opened = (access & KEY_SET_VALUE)
                         ? Registry_Without_Links::Open(HKEY_CURRENT_USER, Product_Key, access, key)
                         : RegOpenKeyExW(HKEY_CURRENT_USER, Product_Key, 0, access, &key);
    if (opened != ERROR_SUCCESS)
        return static_cast<UINT>(opened);
    action(key);
    RegCloseKey(key);
    return 0;
}

// The settings an uninstallation must not lose go to the maker's key, under the same names
// with "_" added, and come back from there into the product key, which is made if missing.
struct Settings_Carry {
    const wchar_t *from;
    bool to_maker;

    std::wstring Source_Name(const wchar_t *name) const { return to_maker ? name : std::wstring(name) + L"_"; }
    std::wstring Target_Name(const wchar_t *name) const { return to_maker ? std::wstring(name) + L"_" : name; }
    LSTATUS Open_Target(HKEY &key) const
    {
        return to_maker ? Registry_Without_Links::Open(HKEY_CURRENT_USER, Maker_Key, KEY_WRITE, key)
                        : Open_Or_Create(Product_Key, key);
    }

    // a link that is empty or missing at the source stays as it is at the target; one that is
    // there but cannot be read or written whole is the error
    LSTATUS Text(const wchar_t *name) const
    {
        std::wstring text;
        LSTATUS result = Read_Text_Of(from, Source_Name(name).c_str(), text);
        if (result == ERROR_FILE_NOT_FOUND)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS)
            return result;
        if (text.empty())
            return ERROR_SUCCESS;
        HKEY target = nullptr;
        result = Open_Target(target);
        if (result != ERROR_SUCCESS)
            return result;
        if (!Write_Text(target, Target_Name(name).c_str(), text))
            result = ERROR_WRITE_FAULT;
        RegCloseKey(target);
        return result;
    }

    // a key that can't be opened is the result; a value that isn't there is not copied
    LSTATUS Dword(const wchar_t *name) const
    {
        HKEY source = nullptr;
        LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, from, 0, KEY_QUERY_VALUE, &source);
        if (result != ERROR_SUCCESS)
            return result;
        DWORD value = 0;
        bool read = Read_Dword(source, Source_Name(name).c_str(), value);
        RegCloseKey(source);
        if (!read)
            return ERROR_SUCCESS;
        HKEY target = nullptr;
        result = Open_Target(target);
        if (result != ERROR_SUCCESS)
            return result;
        Write_Dword(target, Target_Name(name).c_str(), value);
        RegCloseKey(target);
        return ERROR_SUCCESS;
    }

    // everything is tried; the result is the first failure of a link or of the update check
    UINT Run() const
    {
        LSTATUS result = Text(L"JOIN_LINK");
        LSTATUS support = Text(L"SUPPORT_LINK");
        if (result == ERROR_SUCCESS)
            result = support;
        Dword(L"Language");
        LSTATUS update = Dword(L"update_auto_check");
        return static_cast<UINT>(result != ERROR_SUCCESS ? result : update);
    }
};
}

extern "C" {

UINT WINAPI Nothing_To_Do(MSIHANDLE)
{
    return 0;
}

UINT WINAPI CLOSERC(MSIHANDLE installation)
{
    DWORD stored = 0;
    UINT opened = With_Product_Key(KEY_QUERY_VALUE, [&](HKEY key) {
        if (!Read_Dword(key, L"hwnd", stored))
            stored = 0;
    });
    if (opened != 0)
        return opened;
    if (stored == 0)
        return 0;
    // only the installed program itself: by its path in the install folder where the
    // installer gives one (RunningCopy::Ask_To_Exit says how it is known without)
    std::wstring folder;
    wchar_t probe[1] = {L'\0'};
    DWORD length = 0;
    if (installation && MsiGetPropertyW(installation, L"INSTALLDIR", probe, &length) == ERROR_MORE_DATA) {
        std::vector<wchar_t> text(length + 1, L'\0');
        DWORD size = length + 1;
        if (MsiGetPropertyW(installation, L"INSTALLDIR", text.data(), &size) == ERROR_SUCCESS)
            folder = text.data();
    }
    // window handles are 32 bits wide in every process, so the stored DWORD is the handle
    return RunningCopy::Ask_To_Exit(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(stored)), RunningCopy::Image_In(folder));
}

UINT WINAPI RHWND(MSIHANDLE)
{
    return With_Product_Key(KEY_WRITE, [](HKEY key) {
        RegDeleteValueW(key, L"hwnd");
        RegDeleteValueW(key, L"MainDlgMode");
    });
}

UINT WINAPI RIK(MSIHANDLE)
{
    return With_Product_Key(KEY_WRITE, [](HKEY key) { Write_Dword(key, L"installed", 0); });
}

UINT WINAPI SaveKeys(MSIHANDLE)
{
    return Settings_Carry{Product_Key, true}.Run();
}

UINT WINAPI LoadKeys(MSIHANDLE)
{
    return Settings_Carry{Maker_Key, false}.Run();
}

UINT WINAPI CleanKeys(MSIHANDLE)
{
    // both keys as themselves: through a link the values of another key would go
    HKEY maker = nullptr;
    if (Registry_Without_Links::Open(HKEY_CURRENT_USER, Maker_Key, KEY_SET_VALUE, maker) == ERROR_SUCCESS) {
        for (const wchar_t *name : {L"JOIN_LINK_", L"Language_", L"SUPPORT_LINK_", L"update_auto_check_", L"JOIN_LINK",
                                    L"Language", L"SUPPORT_LINK", L"update_auto_check"})
            RegDeleteValueW(maker, name);
        RegCloseKey(maker);
    }
    HKEY run_once = nullptr;
    LSTATUS result = Registry_Without_Links::Open(HKEY_CURRENT_USER, InstallerNames::Run_Once_Key, KEY_SET_VALUE,
                                                  run_once);
    if (result != ERROR_SUCCESS)
        return static_cast<UINT>(result);
    RegDeleteValueW(run_once, InstallerNames::Run_Once_Value);
    RegCloseKey(run_once);
    return 0;
}

UINT WINAPI RMREGKEY(MSIHANDLE)
{
    DeleteRegistryTree(HKEY_CURRENT_USER, InstallerNames::Backups_Key);
    wchar_t app_data[MAX_PATH] = {};
    HRESULT found = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, app_data);
    if (FAILED(found))
        return static_cast<UINT>(found);
    FolderRemoval::Remove_Data_Folder(app_data);
    return 0;
}

UINT WINAPI SetDownloaderParams(MSIHANDLE installation)
{
    for (const wchar_t *name : {L"THANKYOU_LINK", L"JOIN_LINK", L"COUNTRY_ISO2", L"WID", L"UNINSTALL_LINK",
                                L"SUPPORT_LINK"}) {
        // an empty buffer, not none: only then does the reader answer ERROR_MORE_DATA with the
        // length instead of success
        wchar_t probe[1] = {L'\0'};
        DWORD length = 0;
        if (MsiGetPropertyW(installation, name, probe, &length) != ERROR_MORE_DATA)
            continue;
        std::vector<wchar_t> text(length + 2, L'\0');
        DWORD size = length + 2;
        if (MsiGetPropertyW(installation, name, text.data(), &size) != ERROR_SUCCESS || size == 0)
            continue;
        // the text and two terminating zeros, as the program has always found it
        WriteProductString(name, text.data(), static_cast<size_t>(length) + 2);
    }
    return 0;
}

UINT WINAPI SetCounrtyIso2(MSIHANDLE)
{
    std::wstring code = CountryLookup::Look_Up();
    HKEY product = nullptr;
    if (Open_Or_Create(Product_Key, product) != ERROR_SUCCESS)
        return 0;
    Write_Text(product, L"COUNTRY_ISO2", code);
    RegCloseKey(product);
    return 0;
}

UINT WINAPI UninstallSatats(MSIHANDLE)
{
    HRESULT com = CoInitialize(nullptr);
    {
        QuilStats::CDesktopServiceT service;
        std::wstring guid;
        ReadInstallGuid(guid);
        // the report is a courtesy: its outcome changes nothing of the uninstallation
        service.Uninstall(guid.c_str());
    }
    // a thread that already had another apartment keeps its COM as it was
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

}
