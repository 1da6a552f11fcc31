/*
 * Builds a column from its settings, raising a negative width to 0 as SetWidth does later.
 */
#include "CXTPReportColumn.h"

CXTPReportColumn::CXTPReportColumn(int itemIndex, const wchar_t *caption, int width, bool autoSize, int iconId,
                                   bool, bool visible)
    : m_itemIndex(itemIndex), m_caption(caption), m_width(width < 0 ? 0 : width), m_autoSize(autoSize),
      m_iconId(iconId), m_visible(visible)
{
}
