#pragma once
// A dialog made from a template of the resource module: modal (DoModal runs the
// framework's own loop, the owner disabled meanwhile) or modeless (Create, as the
// pages of the main window are).

#include "CDataExchange.h"
#include "CWnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT templateId = 0, CWnd *parent = nullptr);

    // the end code given to EndDialog; -1 when the dialog could not be made
    virtual INT_PTR DoModal();
    // modeless; the template's style decides whether it is a child or a pop-up
    bool Create(UINT templateId, CWnd *parent = nullptr);
    void EndDialog(int result);
    // DoModal's loop runs and EndDialog has not been called yet
    bool Is_Running_Modal() const { return m_modal && m_continueModal; }
    bool UpdateData(bool saveAndValidate = true);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange *) {}

    BOOL PreTranslateMessage(MSG *message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // the top-level window that owns a dialog of this parent (the main window when null)
    static HWND GetSafeOwner(CWnd *parent);

    UINT m_nIDHelp = 0;

protected:
    UINT m_lpszTemplateName;
    CWnd *m_pParentWnd;

private:
    bool Create_From_Template(HWND parent);
    void Run_Modal_Loop();
    static INT_PTR CALLBACK Dialog_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool m_modal = false;
    bool m_initFailed = false;  // OnInitDialog raised the framework's error
    bool m_continueModal = false;
    int m_modalResult = -1;
};
