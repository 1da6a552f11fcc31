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

bool Read_Text_Of(const wchar_t *subkey, const wchar_t *name, std::wstring &text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool read = Read_Text(key, name, text);
    RegCloseKey(key);
    return read;
}

bool Read_Dword_Of(const wchar_t *subkey, const wchar_t *name, DWORD &value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool read = Read_Dword(key, name, value);
    RegCloseKey(key);
    return read;
}
}

extern "C" {

UINT WINAPI Nothing_To_Do(MSIHANDLE)
{
    return 0;
}

UINT WINAPI CLOSERC(MSIHANDLE)
{
    HKEY key = nullptr;
    LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, Product_Key, 0, KEY_QUERY_VALUE, &key);
    if (opened != ERROR_SUCCESS)
        return static_cast<UINT>(opened);
    DWORD stored = 0;
    if (!Read_Dword(key, L"hwnd", stored))
        stored = 0;
    RegCloseKey(key);
    if (stored == 0)
        return 0;
    // window handles are 32 bits wide in every process, so the stored DWORD is the handle
    return RunningCopy::Ask_To_Exit(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(stored)));
}

UINT WINAPI RHWND(MSIHANDLE)
{
    HKEY key = nullptr;
    LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, Product_Key, 0, KEY_WRITE, &key);
    if (opened != ERROR_SUCCESS)
        return static_cast<UINT>(opened);
    RegDeleteValueW(key, L"hwnd");
    RegDeleteValueW(key, L"MainDlgMode");
    RegCloseKey(key);
    return 0;
}

UINT WINAPI RIK(MSIHANDLE)
{
    HKEY key = nullptr;
    LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, Product_Key, 0, KEY_WRITE, &key);
    if (opened != ERROR_SUCCESS)
        return static_cast<UINT>(opened);
    Write_Dword(key, L"installed", 0);
    RegCloseKey(key);
    return 0;
}

UINT WINAPI SaveKeys(MSIHANDLE)
{
    for (const wchar_t *name : {L"JOIN_LINK", L"SUPPORT_LINK"}) {
        std::wstring text;
        if (!Read_Text_Of(Product_Key, name, text) || text.empty())
            continue;
        HKEY maker = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Maker_Key, 0, KEY_WRITE, &maker) != ERROR_SUCCESS)
            continue;
        Write_Text(maker, (std::wstring(name) + L"_").c_str(), text);
        RegCloseKey(maker);
    }

    DWORD language = 0;
    if (Read_Dword_Of(Product_Key, L"Language", language)) {
        HKEY maker = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Maker_Key, 0, KEY_WRITE, &maker) == ERROR_SUCCESS) {
            Write_Dword(maker, L"Language_", language);
            RegCloseKey(maker);
        }
    }

    HKEY product = nullptr;
    LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, Product_Key, 0, KEY_QUERY_VALUE, &product);
    if (result != ERROR_SUCCESS)
        return static_cast<UINT>(result);
    DWORD auto_check = 0;
    bool read = Read_Dword(product, L"update_auto_check", auto_check);
    RegCloseKey(product);
    if (!read)
        return 0;
    HKEY maker = nullptr;
    result = RegOpenKeyExW(HKEY_CURRENT_USER, Maker_Key, 0, KEY_WRITE, &maker);
    if (result != ERROR_SUCCESS)
        return static_cast<UINT>(result);
    Write_Dword(maker, L"update_auto_check_", auto_check);
    RegCloseKey(maker);
    return 0;
}

UINT WINAPI LoadKeys(MSIHANDLE)
{
    for (const wchar_t *name : {L"JOIN_LINK", L"SUPPORT_LINK"}) {
        std::wstring text;
        if (!Read_Text_Of(Maker_Key, (std::wstring(name) + L"_").c_str(), text) || text.empty())
            continue;
        HKEY product = nullptr;
        if (Open_Or_Create(Product_Key, product) != ERROR_SUCCESS)
            continue;
        Write_Text(product, name, text);
        RegCloseKey(product);
    }

    DWORD language = 0;
    if (Read_Dword_Of(Maker_Key, L"Language_", language)) {
        HKEY product = nullptr;
        if (Open_Or_Create(Product_Key, product) == ERROR_SUCCESS) {
            Write_Dword(product, L"Language", language);
            RegCloseKey(product);
        }
    }

    HKEY maker = nullptr;
    LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, Maker_Key, 0, KEY_QUERY_VALUE, &maker);
    if (result != ERROR_SUCCESS)
        return static_cast<UINT>(result);
    DWORD auto_check = 0;
    bool read = Read_Dword(maker, L"update_auto_check_", auto_check);
    RegCloseKey(maker);
    if (!read)
        return 0;
    HKEY product = nullptr;
    result = Open_Or_Create(Product_Key, product);
    if (result != ERROR_SUCCESS)
        return static_cast<UINT>(result);
    Write_Dword(product, L"update_auto_check", auto_check);
    RegCloseKey(product);
    return 0;
}

UINT WINAPI CleanKeys(MSIHANDLE)
{
    HKEY maker = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Maker_Key, 0, KEY_ALL_ACCESS, &maker) == ERROR_SUCCESS) {
        for (const wchar_t *name : {L"JOIN_LINK_", L"Language_", L"SUPPORT_LINK_", L"update_auto_check_", L"JOIN_LINK",
                                    L"Language", L"SUPPORT_LINK", L"update_auto_check"})
            RegDeleteValueW(maker, name);
        RegCloseKey(maker);
    }
    HKEY run_once = nullptr;
    LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, InstallerNames::Run_Once_Key, 0, KEY_ALL_ACCESS, &run_once);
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
    std::wstring data_folder = std::wstring(app_data) + InstallerNames::Data_Folder;
    FolderRemoval::DeleteFolderTree(data_folder + L"\\");
    RemoveDirectoryW(data_folder.c_str());
    // the maker's folder goes only when nothing else of the maker lives in it
    RemoveDirectoryW((std::wstring(app_data) + InstallerNames::Maker_Folder).c_str());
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
