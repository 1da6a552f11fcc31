#pragma once
// The decision of an update check, automatic at start or asked for with the update
// button: what the user is shown and what happens on "Download". The windows it shows
// and the program it ends are the caller's, behind UpdateCheckUi.

#include <string>
#include "UpdateService.h"

class UpdateCheckUi {
public:
    virtual ~UpdateCheckUi() = default;
    // The update-available dialog; true for "Download".
    virtual bool Offer_Download() = 0;
    // Manual checks only: the latest version runs (UI text 108), or the service could not
    // be asked (UI text 93).
    virtual void Show_Latest_Version() = 0;
    virtual void Show_Could_Not_Check() = 0;
    // Stops a running engine job and waits for it to end; false when it did not end, and
    // the program must then not close.
    virtual bool Stop_Job_And_Wait() = 0;
    virtual void Open_Download_Address(const std::wstring &address) = 0;
    // Ends the program so that the new version can be installed.
    virtual void End_Program() = 0;
};

// The service's answer as the check sees it; Load_Update_Info in the program, a stand-in
// in tests.
class UpdateInfoSource {
public:
    virtual ~UpdateInfoSource() = default;
    virtual Update_Info_Result Load(UpdateInfo &info) = 0;
};

enum Update_Check_Outcome {
    UPDATE_CHECK_DOWNLOADING,   // the address was opened and the program ends
    UPDATE_CHECK_DECLINED,      // a newer version was offered and not taken
    UPDATE_CHECK_LATEST,        // no newer version
    UPDATE_CHECK_NOT_CHECKED,   // the service could not be asked
    UPDATE_CHECK_INVALID_REPLY, // the service's answer was no XML document
    UPDATE_CHECK_JOB_STILL_RUNNING // "Download" taken, but the running job did not end
};

// Everything of the check but COM's initialisation, which the caller's thread owns.
Update_Check_Outcome Check_For_Update(bool automatic, PackedVersion own_version, const UpdateSettings &settings,
                                      UpdateInfoSource &source, UpdateCheckUi &ui);

// A download address is taken only as an https URL of the configured download
// host: never a local or network path, another protocol, or another host, and never with
// a blank, a quote or a control character in it.
bool Is_Allowed_Download_Address(const std::wstring &address, const std::wstring &download_host);
