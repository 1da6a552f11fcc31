#pragma once
// Tells the user that a newer version exists: "Download" ends it with IDOK, "Cancel" and
// the system menu's close with IDCANCEL.

#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CLabel.h"
#include "IMultilanguage.h"
#include "SmartBitmap.h"

class AsLanguage_Manager;

class CDownloadUpdate : public CDialog, public CBackGroundDraw, public IMultilanguage {
public:
    CDownloadUpdate(AsLanguage_Manager *language, CWnd *parent = nullptr);

    void Set_Language(int language) override;
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;

protected:
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT OnNcHitTest(CPoint point) override;

private:
    SmartBitmap m_background;
    CLabel m_label1418, m_label1419;
    SmartBitmap m_picture;
    AsLanguage_Manager *m_language;
};
