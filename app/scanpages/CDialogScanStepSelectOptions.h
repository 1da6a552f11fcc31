#pragma once
// The first page of the scan: thirteen registry categories to tick, a description of the
// one under the mouse, and the button that starts a scan of the ticked ones.

#include "CButton.h"
#include "CDialog.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "IMultilanguage.h"
#include "PngButton.h"
#include "SmartBitmap.h"

class AsCore;
class AsLanguage_Manager;

class CDialogScanStepSelectOptions : public CDialog, public IMultilanguage {
public:
    CDialogScanStepSelectOptions(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CDialogScanStepSelectOptions() override;

    void Set_Language(int language) override;
    // the mask of the ticked boxes
    unsigned Get_Mask() const;
    // the scan button: a scan of the ticked categories; none ticked, or a busy engine,
    // tells the user and starts nothing
    void On_Scan();
    // wparam: the label under the mouse, 0 when it left
    LRESULT On_Label_Hover(WPARAM label, LPARAM);

    // the owner the scan pages give their jobs: the end of a job is theirs to handle
    static const void *Job_Owner();

protected:
    BOOL OnInitDialog() override;
    // a modeless page never hides itself on Enter or Escape
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC *dc) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    // the program's message box, titled with its name; tests watch it instead
    virtual void Show_Message(const wchar_t *text);
    void Layout();
    DECLARE_MESSAGE_MAP()

private:
    AsLanguage_Manager *language;
    AsCore *engine;
    PngButton scan_button, quick_button;
    CLabelEx texts[2];
    CLabelEx category_labels[13];
    CLabelEx description;
    CLabel headings[2];
    // the panel's left edge, tile and right edge, then three pictures the page keeps unused
    SmartBitmap pictures[6];

public:
    PngButton &Scan_Button() { return scan_button; }
};
