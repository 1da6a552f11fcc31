#pragma once
// An ordered collection of records that owns them: the report's top level, or the
// children of one record.

#include <windows.h>

#include <vector>

class CXTPReportRecord;

class CXTPReportRecords {
public:
    explicit CXTPReportRecords(CXTPReportRecord *owner = nullptr) : m_owner(owner) {}
    CXTPReportRecords(const CXTPReportRecords &) = delete;
    CXTPReportRecords &operator=(const CXTPReportRecords &) = delete;
    virtual ~CXTPReportRecords();

    int GetCount() const;
    // null for an index outside the collection
    CXTPReportRecord *GetAt(int index) const;
    // takes the record over
    CXTPReportRecord *Add(CXTPReportRecord *record);
    void RemoveAt(int index);
    void RemoveAll();
    // the record these are the children of, null at the top level
    CXTPReportRecord *GetOwnerRecord() const { return m_owner; }

private:
    CXTPReportRecord *m_owner;
    std::vector<CXTPReportRecord *> m_records;
};
