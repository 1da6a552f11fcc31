#pragma once
// The update check as the main window runs it: COM on the calling thread, the service asked
// at the configured address with time-outs short enough for a start without a network, and
// the answers shown in the program's own dialogs.

#include <functional>
#include "UpdateCheck.h"

class AsLanguage_Manager;

class Update_Check_Window : public UpdateCheckUi {
public:
    // stop_job_and_wait: stops a running engine job and waits for it (false when it did not
    // end); end_program: ends the main dialog so that the new version can be installed.
    Update_Check_Window(AsLanguage_Manager *language, std::function<bool()> stop_job_and_wait,
                        std::function<void()> end_program);

    Update_Check_Outcome Run(bool automatic);
    // The update button: with automatic checks allowed it checks at once; otherwise the prompt
    // asks first (it stores its box either way). False when the prompt was declined.
    bool Run_From_Button();

    bool Offer_Download() override;
    void Show_Latest_Version() override;
    void Show_Could_Not_Check() override;
    bool Stop_Job_And_Wait() override { return stop_job_and_wait ? stop_job_and_wait() : true; }
    void Open_Download_Address(const std::wstring &address) override;
    void End_Program() override
    {
        if (end_program)
            end_program();
    }

    static InternetTimeouts Check_Timeouts();

private:
    AsLanguage_Manager *language;
    std::function<bool()> stop_job_and_wait;
    std::function<void()> end_program;
};
