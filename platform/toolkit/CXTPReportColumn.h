/*
 * Holds the settings the report reads when it lays out and draws its cells. The setters change
 * only the fields and repaint nothing, so a visible report needs a redraw afterwards.
 */
#pragma once
// One column of the report: which item index of each record it shows, its caption and width.

#include "CString.h"

class CXTPReportColumn {
public:
    CXTPReportColumn(int itemIndex, const wchar_t *caption, int width, bool autoSize = true, int iconId = -1,
                     bool sortable = true, bool visible = true);
    virtual ~CXTPReportColumn() = default;

    int GetItemIndex() const { return m_itemIndex; }
    const CString &GetCaption() const { return m_caption; }
    void SetCaption(const wchar_t *caption) { m_caption = caption; }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width < 0 ? 0 : width; }
    bool IsAutoSize() const { return m_autoSize; }
    int GetIconID() const { return m_iconId; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsTreeColumn() const { return m_tree; }
    void SetTreeColumn(bool tree) { m_tree = tree; }
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int alignment) { m_alignment = alignment; }

private:
    // The index into a record's items, independent of the column's position in the report.
    int m_itemIndex;
    CString m_caption;
    // Pixels for a fixed column, a share for an auto-sized one: 100 and 200 split 300 free pixels
    // into 100 and 200.
    int m_width;
    bool m_autoSize;
    int m_iconId;
    bool m_visible;
    bool m_tree = false;
    int m_alignment = DT_LEFT;
};
