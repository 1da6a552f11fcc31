#pragma once
// One row of the report's model: its cells in column order and, created on first
// request, its child records, shown under it while it is expanded.

#include "CXTPReportRecords.h"

class CXTPReportRecordItem;

class CXTPReportRecord {
public:
    CXTPReportRecord() = default;
    CXTPReportRecord(const CXTPReportRecord &) = delete;
    CXTPReportRecord &operator=(const CXTPReportRecord &) = delete;
    virtual ~CXTPReportRecord();

    // takes the item over; item n shows in the column whose item index is n
    CXTPReportRecordItem *AddItem(CXTPReportRecordItem *item);
    int GetItemCount() const;
    CXTPReportRecordItem *GetItem(int index) const;
    CXTPReportRecords *GetChilds();
    bool HasChildren() const;
    bool IsVisible() const;
    void SetVisible(bool visible);
    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    CXTPReportRecord *GetParentRecord() const { return m_parent; }

private:
    friend class CXTPReportRecords;
    std::vector<CXTPReportRecordItem *> m_items;
    CXTPReportRecords *m_children = nullptr;
    CXTPReportRecord *m_parent = nullptr;
    bool m_visible = true;
    bool m_expanded = false;
};
