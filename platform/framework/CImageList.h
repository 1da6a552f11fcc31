/*
 * Holds one image list handle and destroys it on destruction or before Create makes another. The
 * Add calls need a list to exist already, and they return the index of the first new image or -1
 * on failure.
 */
#pragma once
// An image list of the common controls; owns its handle unless detached.

#include "CBitmap.h"

#include <commctrl.h>

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList &) = delete;
    CImageList &operator=(const CImageList &) = delete;
    ~CImageList() { DeleteImageList(); }

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    bool Create(int cx, int cy, UINT flags, int initial, int grow)
    {
        DeleteImageList();
        m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
        return m_hImageList != nullptr;
    }
    int Add(CBitmap *bitmap, CBitmap *mask)
    {
        // The bits are copied, so the bitmap stays the caller's. Its width decides how many images
        // are added: 64 pixels in a list of 16-pixel images gives four.
        return ImageList_Add(m_hImageList, *bitmap, mask ? static_cast<HBITMAP>(*mask) : nullptr);
    }
    int Add(CBitmap *bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, *bitmap, mask); }
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    bool DeleteImageList()
    {
        if (!m_hImageList)
            return false;
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
        return true;
    }
    // The caller must destroy the returned list, since the destructor now finds null.
    HIMAGELIST Detach()
    {
        HIMAGELIST list = m_hImageList;
        m_hImageList = nullptr;
        return list;
    }
};
