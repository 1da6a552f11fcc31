#pragma once
// The process-wide skin service. Once a skin file is loaded, every dialog window that a
// user-interface thread of the process creates at the top level (message boxes, the system's
// file and folder dialogs and the program's own dialogs) is drawn in the skin: caption, frame,
// background and its standard controls. Windows that draw themselves (owner-drawn controls,
// the pages of a dialog, a window named by Exclude) keep their own look. A missing or damaged
// skin file leaves the system's look; the reason is kept for the log.

#include "CString.h"

#include <memory>
#include <string>

class CWnd;
class Skin_File;

enum XTPSkinApplyOptions {
    xtpSkinApplyFrame = 1,
    xtpSkinApplyColors = 2,
    xtpSkinApplyMetrics = 4,
    xtpSkinApplyMenus = 8,
};

class CXTPSkinManager {
public:
    // bit 1 (xtpSkinApplyFrame): the caption and frame are drawn in the skin too
    DWORD GetApplyOptions() const { return m_applyOptions; }
    void SetApplyOptions(DWORD options) { m_applyOptions = options; }
    // A path that is not full is taken from the program's own folder. True when the file
    // is a sound skin, which then applies to every window created afterwards; false leaves
    // no skin, and GetLoadError says why.
    bool LoadSkin(const wchar_t *path, const wchar_t *ini = nullptr);
    const CString &GetSkinPath() const { return m_skinPath; }
    const std::wstring &GetLoadError() const { return m_loadError; }
    // windows created afterwards keep the system's look
    void RemoveSkin();
    // the next window made for this object draws itself whole
    void Exclude(CWnd *window) { m_excluded = window; }
    CWnd *Excluded() const { return m_excluded; }

    // the skin in use, or null
    std::shared_ptr<const Skin_File> Current() const;

    // the calling thread skins the windows it creates from now on
    static void Watch_Thread();

private:
    DWORD m_applyOptions = 0;
    CString m_skinPath;
    std::wstring m_loadError;
    CWnd *m_excluded = nullptr;
};

CXTPSkinManager *XTPSkinManager();
