#pragma once
// The "-update" dialog: a status line, a progress bar and Cancel over the worker that
// downloads, verifies and installs the new version. Its texts, the worker's statuses and
// warnings and the signature check's come in the language set (none: English).

#include <memory>
#include <thread>
#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CLabel.h"
#include "CTextProgressCtrl.h"
#include "PngButton.h"
#include "SmartBitmap.h"
#include "UpdateWorker.h"

class CVeldUpdateDlg : public CDialog, public CBackGroundDraw {
public:
    // verifier: the signature check (null: Authenticode with the configured publisher).
    CVeldUpdateDlg(const wchar_t *address, const wchar_t *install_folder, CWnd *parent = nullptr,
                   PackageVerifier *verifier = nullptr);
    ~CVeldUpdateDlg() override;

    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;
    // the frame drawn round the wait text and the progress bar; Cancel stands below it
    static RECT Frame() { return {30, 222, 510, 312}; }
    // What the worker ended with, once the dialog has ended.
    Update_Result Result() const { return result; }
    // The warning boxes go through here; tests answer them without a window.
    void Set_Warning_Sink(void (*sink)(const std::wstring &text, const std::wstring &caption)) { warning_sink = sink; }
    // What the worker holds to; the program's own unless set before the dialog runs.
    void Set_Rules(const Update_Rules &given) { rules = given; }
    // The user's language for the dialog's and the worker's texts (none: English); before
    // the dialog runs.
    void Set_Language(const AsLanguage_Manager *given) { language = given; }

protected:
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class Ui;
    void Stop_Worker();

    HICON m_icon;
    CString m_address;
    CString m_folder;
    CTextProgressCtrl m_progress;
    CLabel m_status;
    PngButton m_cancel;
    CLabel m_wait;
    SmartBitmap m_background;

    PackageVerifier *verifier;
    std::unique_ptr<PackageVerifier> own_verifier;
    std::unique_ptr<Ui> ui;
    std::unique_ptr<UpdateWorker> worker;
    std::thread thread;
    Update_Result result = UPDATE_CANCELLED;
    Update_Rules rules;
    const AsLanguage_Manager *language = nullptr;
    void (*warning_sink)(const std::wstring &, const std::wstring &) = nullptr;
};
