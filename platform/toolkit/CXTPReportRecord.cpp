/*
 * Keeps a record's cells, child list and flags, each read or changed under the one lock shared by
 * all reports. The record owns its items and child list and deletes them with itself.
 */
#include "CXTPReportRecord.h"

#include "CXTPReportControl.h"
#include "CXTPReportRecordItem.h"

#include <mutex>

namespace {
typedef std::lock_guard<std::recursive_mutex> Guard;
}

// The lock is recursive, so destructors run from here may take it again on this thread.
CXTPReportRecord::~CXTPReportRecord()
{
    Guard guard(CXTPReportControl::Model_Lock());
    delete m_children;
    for (CXTPReportRecordItem *item : m_items)
        delete item;
}

// Add an item once and to one record only, since the destructor deletes each stored pointer. The
// back pointer set here lets the item find its own index.
CXTPReportRecordItem *CXTPReportRecord::AddItem(CXTPReportRecordItem *item)
{
    if (!item)
        return nullptr;
    Guard guard(CXTPReportControl::Model_Lock());
    item->m_record = this;
    m_items.push_back(item);
    return item;
}

int CXTPReportRecord::GetItemCount() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return static_cast<int>(m_items.size());
}

CXTPReportRecordItem *CXTPReportRecord::GetItem(int index) const
{
    Guard guard(CXTPReportControl::Model_Lock());
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[index];
}

CXTPReportRecords *CXTPReportRecord::GetChilds()
{
    Guard guard(CXTPReportControl::Model_Lock());
    if (!m_children)
        m_children = new CXTPReportRecords(this);
    return m_children;
}

// Tests the pointer instead of calling GetChilds, which would create an empty list for every
// record asked.
bool CXTPReportRecord::HasChildren() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_children && m_children->GetCount() > 0;
}

bool CXTPReportRecord::IsVisible() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_visible;
}

void CXTPReportRecord::SetVisible(bool visible)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_visible = visible;
}

bool CXTPReportRecord::IsExpanded() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return m_expanded;
}

void CXTPReportRecord::SetExpanded(bool expanded)
{
    Guard guard(CXTPReportControl::Model_Lock());
    m_expanded = expanded;
}
