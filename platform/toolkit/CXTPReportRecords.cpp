/*
 * Stores records as raw pointers and deletes them when they are removed, touching the list only
 * under the control's model lock. Add gives the record its parent; removal takes the pointer out
 * of the list, lets the control forget the record, and only then deletes it.
 */
#include "CXTPReportRecords.h"

#include "CXTPReportControl.h"
#include "CXTPReportRecord.h"

#include <mutex>

namespace {
// The mutex is recursive, so a thread that holds it may call into a collection again.
typedef std::lock_guard<std::recursive_mutex> Guard;
}

CXTPReportRecords::~CXTPReportRecords()
{
    RemoveAll();
}

int CXTPReportRecords::GetCount() const
{
    Guard guard(CXTPReportControl::Model_Lock());
    return static_cast<int>(m_records.size());
}

CXTPReportRecord *CXTPReportRecords::GetAt(int index) const
{
    Guard guard(CXTPReportControl::Model_Lock());
    if (index < 0 || index >= static_cast<int>(m_records.size()))
        return nullptr;
    return m_records[index];
}

CXTPReportRecord *CXTPReportRecords::Add(CXTPReportRecord *record)
{
    if (!record)
        return nullptr;
    Guard guard(CXTPReportControl::Model_Lock());
    record->m_parent = m_owner;
    m_records.push_back(record);
    return record;
}

void CXTPReportRecords::RemoveAt(int index)
{
    Guard guard(CXTPReportControl::Model_Lock());
    if (index < 0 || index >= static_cast<int>(m_records.size()))
        return;
    CXTPReportRecord *record = m_records[index];
    m_records.erase(m_records.begin() + index);
    CXTPReportControl::Forget_Record(record);
    delete record;
}

void CXTPReportRecords::RemoveAll()
{
    Guard guard(CXTPReportControl::Model_Lock());
    // The swap empties the collection before the first delete, so code that runs during the loop
    // finds no half-deleted list.
    std::vector<CXTPReportRecord *> records;
    records.swap(m_records);
    for (CXTPReportRecord *record : records) {
        CXTPReportControl::Forget_Record(record);
        delete record;
    }
}
