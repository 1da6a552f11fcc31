#pragma once
// Asks before a manual update check and lets the user allow automatic update checks; the
// choice is stored whichever way the dialog ends.

#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CLabel.h"
#include "IMultilanguage.h"
#include "SmartBitmap.h"

class AsLanguage_Manager;

class CPromtUpdate : public CDialog, public CBackGroundDraw, public IMultilanguage {
public:
    CPromtUpdate(AsLanguage_Manager *language, CWnd *parent = nullptr);

    void Set_Language(int language) override;
    // stores the choice and tells the main window; false when it could not be stored
    bool SaveAutoCheck(bool allowed);
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;

protected:
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnOK() override;
    void OnCancel() override;
    void On_Check();

private:
    bool Checked() const;

    SmartBitmap m_background;
    SmartBitmap m_picture;
    CLabel m_label1415, m_label1416, m_label1417;
    AsLanguage_Manager *m_language;
    CLabel m_title;
    DECLARE_MESSAGE_MAP()
};
