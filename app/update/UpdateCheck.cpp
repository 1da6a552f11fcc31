#include "UpdateCheck.h"

#include <stdexcept>
#include "ServiceAddress.h"

bool Is_Allowed_Download_Address(const std::wstring &address, const std::wstring &download_host)
{
    // the address reaches the shell and a browser's command line, which splits at blanks
    // and quotes, so none of them passes (as for the support link)
    for (wchar_t c : address)
        if (c <= L' ' || c == L'"' || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return false;
    ServiceAddress parsed;
    if (download_host.empty() || !ServiceAddress::Parse(address, parsed))
        return false;
    // what is downloaded runs elevated: never over a connection anybody on the way can change
    if (!parsed.Secure())
        return false;
    // the cracked host must be the text between "//" and the path, so that user names
    // ("http://host@other/") or escapes cannot make the check see another host
    const std::wstring &host = parsed.Host();
    if (host.size() != download_host.size() || CompareStringOrdinal(host.c_str(), static_cast<int>(host.size()),
                                                                    download_host.c_str(),
                                                                    static_cast<int>(download_host.size()), TRUE) != CSTR_EQUAL)
        return false;
    size_t start = address.find(L"://");
    if (start == std::wstring::npos)
        return false;
    std::wstring authority = address.substr(start + 3, address.find_first_of(L"/?#", start + 3) - (start + 3));
    return authority.find(L'@') == std::wstring::npos && authority.find(L'%') == std::wstring::npos &&
           authority.find(L'\\') == std::wstring::npos;
}

Update_Check_Outcome Check_For_Update(bool automatic, PackedVersion own_version, const UpdateSettings &settings,
                                      UpdateInfoSource &source, UpdateCheckUi &ui)
{
    UpdateInfo info;
    Update_Info_Result read;
    try {
        read = source.Load(info);
    } catch (const std::runtime_error &) {
        return UPDATE_CHECK_INVALID_REPLY;
    }
    if (read == UPDATE_INFO_UNREACHABLE) {
        if (!automatic)
            ui.Show_Could_Not_Check();
        return UPDATE_CHECK_NOT_CHECKED;
    }
    // an address we would not open is no answer we can act on, whatever version it names
    if (read == UPDATE_INFO_READ && info.version > own_version &&
        !Is_Allowed_Download_Address(info.download_address, settings.download_host)) {
        if (!automatic)
            ui.Show_Could_Not_Check();
        return UPDATE_CHECK_NOT_CHECKED;
    }
    if (read != UPDATE_INFO_READ || info.version <= own_version) {
        if (!automatic)
            ui.Show_Latest_Version();
        return UPDATE_CHECK_LATEST;
    }
    if (!ui.Offer_Download())
        return UPDATE_CHECK_DECLINED;
    // a repair or backup is never cut off halfway by the program's end
    if (!ui.Stop_Job_And_Wait())
        return UPDATE_CHECK_JOB_STILL_RUNNING;
    ui.Open_Download_Address(info.download_address);
    ui.End_Program();
    return UPDATE_CHECK_DOWNLOADING;
}
