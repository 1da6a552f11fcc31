/*
 * Surrounds one update check with what it needs on the calling thread. Run prepares COM, loads the
 * settings and gives Check_For_Update two things: a source that asks the service, and this object,
 * whose overrides show the answers in dialogs. Run_From_Button puts the user's consent in front of
 * the same path.
 */
#include "Update_Check_Window.h"

#include "User_Start.h"

#include <objbase.h>
#include <shellapi.h>
#include "AsLanguage_Manager.h"
#include "CDownloadUpdate.h"
#include "CPromtUpdate.h"
#include "StartupFunctions.h"
#include "ProgramVersion.h"
#include "CMessageBox.h"
#include "Text_Ids.h"

namespace {
class Service_Source : public UpdateInfoSource {
public:
    explicit Service_Source(const UpdateSettings &settings) : settings(settings) {}
    Update_Info_Result Load(UpdateInfo &info) override
    {
        return Load_Update_Info(info, settings, Update_Check_Window::Check_Timeouts());
    }

private:
    // Held by reference: the settings must outlive the source, as they do in Run, where they are
    // declared first.
    const UpdateSettings &settings;
};

}

Update_Check_Window::Update_Check_Window(AsLanguage_Manager *language, std::function<bool()> stop_job_and_wait,
                                         std::function<void()> end_program)
    : language(language), stop_job_and_wait(std::move(stop_job_and_wait)), end_program(std::move(end_program))
{
}

InternetTimeouts Update_Check_Window::Check_Timeouts()
{
    InternetTimeouts timeouts;
    timeouts.connect_ms = 5000;
    // With no retry, an unreachable server costs one connect wait of 5 seconds, not several.
    timeouts.connect_retries = 0;
    timeouts.send_ms = 10000;
    timeouts.receive_ms = 10000;
    return timeouts;
}

Update_Check_Outcome Update_Check_Window::Run(bool automatic)
{
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Stands when anything below throws, as outcome is assigned only once Check_For_Update has
    // returned.
    Update_Check_Outcome outcome = UPDATE_CHECK_NOT_CHECKED;
    try {
        UpdateSettings settings = UpdateSettings::Load();
        Service_Source source(settings);
        outcome = Check_For_Update(automatic, Get_Own_Version(), settings, source, *this);
    } catch (...) {
        // nothing of a failed check may reach the window it runs in
    }
    // S_FALSE (COM was already initialised on this thread) also succeeds and needs its matching
    // CoUninitialize. RPC_E_CHANGED_MODE fails: nothing was added, so nothing may be released.
    if (SUCCEEDED(com))
        CoUninitialize();
    return outcome;
}

bool Update_Check_Window::Run_From_Button()
{
    if (!ReadUpdateAutoCheck()) {
        CPromtUpdate prompt(language, nullptr);
        if (prompt.DoModal() != IDOK)
            return false;
    }
    // The outcome is dropped: true tells the caller that the check was attempted, not that it
    // succeeded.
    Run(false);
    return true;
}

bool Update_Check_Window::Offer_Download()
{
    CDownloadUpdate offer(language, nullptr);
    return offer.DoModal() == IDOK;
}

void Update_Check_Window::Show_Latest_Version()
{
    // Without a language manager the box still appears, with an empty text.
    CMessageBox::Show(nullptr, language, language ? static_cast<const wchar_t *>(language->Get_String(Text_Id::You_Are_Currently_Using_The)) : L"", MB_OK);
}

void Update_Check_Window::Show_Could_Not_Check()
{
    CMessageBox::Show(nullptr, language, language ? static_cast<const wchar_t *>(language->Get_String(Text_Id::Please_Verify_Your_Connection_To)) : L"",
                      MB_OK | MB_ICONWARNING);
}

void Update_Check_Window::Open_Download_Address(const std::wstring &address)
{
    // only an address of the download host ever comes here; the browser is the user's
    // choice and starts with the user's rights, never with this program's
    DWORD error = ERROR_SUCCESS;
    if (!User_Start::Open_Address(address, error)) {
        const std::wstring text = AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Text_Id::The_Download_Could_Not_Be), {address});
        CMessageBox::Show(nullptr, language, text.c_str(), MB_OK | MB_ICONWARNING);
    }
}
