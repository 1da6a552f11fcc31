#pragma once
// One shown line of the report, made by Populate from a visible record.

class CXTPReportRecord;

class CXTPReportRow {
public:
    CXTPReportRow(CXTPReportRecord *record, int depth, int index, CXTPReportRow *parent)
        : m_record(record), m_depth(depth), m_index(index), m_parent(parent)
    {
    }

    CXTPReportRecord *GetRecord() const { return m_record; }
    int GetTreeDepth() const { return m_depth; }
    int GetIndex() const { return m_index; }
    CXTPReportRow *GetParentRow() const { return m_parent; }

private:
    CXTPReportRecord *m_record;
    int m_depth;
    int m_index;
    CXTPReportRow *m_parent;
};
