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
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "RunningCopy.h"

using namespace InstallerRegistry;
using Product_Settings::Missing_Key;
using Product_Settings::Setting;

namespace {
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

// The existing product key opened with the access, handed to the action and closed again; the
// failure to open it is the result.
template <typename Action>
UINT With_Product_Key(REGSAM access, Action action)
{
    Registry_Key key;
    LSTATUS opened = Product_Settings::Open(access, Missing_Key::Leave, key);
    if (opened != ERROR_SUCCESS)
        return static_cast<UINT>(opened);
    action(key.Get());
    return 0;
}

// The settings an uninstallation must not lose go to the maker's key, under the same names
// with "_" added, and come back from there into the product key, which is made if missing.
struct Settings_Carry {
    bool to_maker;

    static std::wstring Maker_Name(Setting setting) { return std::wstring(Product_Settings::Of(setting).name) + L"_"; }

    LSTATUS Open_Source(Registry_Key &key) const
    {
        return to_maker ? Product_Settings::Open(KEY_QUERY_VALUE, Missing_Key::Leave, key)
                        : RegOpenKeyExW(HKEY_CURRENT_USER, Maker_Key, 0, KEY_QUERY_VALUE, key.Receive());
    }
    LSTATUS Open_Target(Registry_Key &key) const
    {
        return to_maker ? Registry_Without_Links::Open(HKEY_CURRENT_USER, Maker_Key, KEY_WRITE, key)
                        : Product_Settings::Open(KEY_WRITE, Missing_Key::Make, key);
    }

    // a link that is empty or missing at the source stays as it is at the target; one that is
    // there but cannot be read or written whole is the error
    LSTATUS Text(Setting setting) const
    {
        Registry_Key source;
        LSTATUS result = Open_Source(source);
        std::wstring text;
        if (result == ERROR_SUCCESS)
            result = to_maker ? Product_Settings::Read_As_Stored(source.Get(), setting, text)
                              : Read_Text(source.Get(), Maker_Name(setting).c_str(), text);
        source.Close();
        if (result == ERROR_FILE_NOT_FOUND)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS)
            return result;
        if (text.empty())
            return ERROR_SUCCESS;
        Registry_Key target;
        result = Open_Target(target);
        if (result != ERROR_SUCCESS)
            return result;
        const bool written = to_maker ? Write_Text(target.Get(), Maker_Name(setting).c_str(), text)
                                      : Product_Settings::Write_Text(target.Get(), setting, text.c_str(),
                                                                     text.size() + 1) == ERROR_SUCCESS;
        return written ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }

    // a key that can't be opened is the result; a value that isn't there is not copied
    LSTATUS Dword(Setting setting) const
    {
        Registry_Key source;
        LSTATUS result = Open_Source(source);
        if (result != ERROR_SUCCESS)
            return result;
        DWORD value = 0;
        bool read = to_maker ? Product_Settings::Read_Dword(source.Get(), setting, value)
                             : Read_Dword(source.Get(), Maker_Name(setting).c_str(), value);
        source.Close();
        if (!read)
            return ERROR_SUCCESS;
        Registry_Key target;
        result = Open_Target(target);
        if (result != ERROR_SUCCESS)
            return result;
        // a setting not copied is lost over the reinstall: the installer hears of it
        const bool written = to_maker ? Write_Dword(target.Get(), Maker_Name(setting).c_str(), value)
                                      : Product_Settings::Write_Dword(target.Get(), setting, value) == ERROR_SUCCESS;
        return written ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }

    // everything is tried; the result is the first failure
    UINT Run() const
    {
        LSTATUS result = ERROR_SUCCESS;
        for (LSTATUS step : {Text(Product_Settings::Join_Link), Text(Product_Settings::Support_Link),
                             Dword(Product_Settings::Language), Dword(Product_Settings::Update_Auto_Check)})
            if (result == ERROR_SUCCESS)
                result = step;
        return static_cast<UINT>(result);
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
        if (!Product_Settings::Read_Dword(key, Product_Settings::Hwnd, stored))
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
        Product_Settings::Delete_Value(key, Product_Settings::Hwnd);
        Product_Settings::Delete_Value(key, Product_Settings::Main_Dlg_Mode);
    });
}

UINT WINAPI RIK(MSIHANDLE)
{
    return With_Product_Key(KEY_WRITE, [](HKEY key) { Product_Settings::Write_Dword(key, Product_Settings::Installed, 0); });
}

UINT WINAPI SaveKeys(MSIHANDLE)
{
    return Settings_Carry{true}.Run();
}

UINT WINAPI LoadKeys(MSIHANDLE)
{
    return Settings_Carry{false}.Run();
}

UINT WINAPI CleanKeys(MSIHANDLE)
{
    // both keys as themselves: through a link the values of another key would go
    Registry_Key maker;
    if (Registry_Without_Links::Open(HKEY_CURRENT_USER, Maker_Key, KEY_SET_VALUE, maker) == ERROR_SUCCESS) {
        for (const wchar_t *name : {L"JOIN_LINK_", L"Language_", L"SUPPORT_LINK_", L"update_auto_check_", L"JOIN_LINK",
                                    L"Language", L"SUPPORT_LINK", L"update_auto_check"})
            RegDeleteValueW(maker.Get(), name);
    }
    Registry_Key run_once;
    LSTATUS result = Registry_Without_Links::Open(HKEY_CURRENT_USER, InstallerNames::Run_Once_Key, KEY_SET_VALUE,
                                                  run_once);
    if (result != ERROR_SUCCESS)
        return static_cast<UINT>(result);
    RegDeleteValueW(run_once.Get(), InstallerNames::Run_Once_Value);
    return 0;
}

UINT WINAPI RMREGKEY(MSIHANDLE)
{
    DeleteRegistryTree(HKEY_CURRENT_USER, Product_Settings::Subkey_Path(Product_Settings::Backups).c_str());
    wchar_t app_data[MAX_PATH] = {};
    HRESULT found = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, app_data);
    if (FAILED(found))
        return static_cast<UINT>(found);
    FolderRemoval::Remove_Data_Folder(app_data);
    return 0;
}

UINT WINAPI SetDownloaderParams(MSIHANDLE installation)
{
    for (Setting setting : {Product_Settings::Thankyou_Link, Product_Settings::Join_Link, Product_Settings::Country_Iso2,
                            Product_Settings::Wid, Product_Settings::Uninstall_Link, Product_Settings::Support_Link}) {
        const wchar_t *name = Product_Settings::Of(setting).name;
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
        WriteProductString(setting, text.data(), static_cast<size_t>(length) + 2);
    }
    return 0;
}

UINT WINAPI SetCounrtyIso2(MSIHANDLE)
{
    std::wstring code = CountryLookup::Look_Up();
    // the letters alone, without a terminator: the value is read by its byte count
    WriteProductString(Product_Settings::Country_Iso2, code.c_str(), code.size());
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
