#pragma once
// The process-wide skin service. It keeps the apply options and remembers which skin
// was asked for; it reads no skin file and draws nothing, so a missing skin file never
// stops start-up and windows keep the system's look.

#include "CString.h"

enum XTPSkinApplyOptions {
    xtpSkinApplyFrame = 1,
    xtpSkinApplyColors = 2,
    xtpSkinApplyMetrics = 4,
    xtpSkinApplyMenus = 8,
};

class CXTPSkinManager {
public:
    DWORD GetApplyOptions() const { return m_applyOptions; }
    void SetApplyOptions(DWORD options) { m_applyOptions = options; }
    // true when the file exists; the skin is not applied either way
    bool LoadSkin(const wchar_t *path, const wchar_t *ini = nullptr);
    const CString &GetSkinPath() const { return m_skinPath; }

private:
    DWORD m_applyOptions = 0;
    CString m_skinPath;
};

CXTPSkinManager *XTPSkinManager();
