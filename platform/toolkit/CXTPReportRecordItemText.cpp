/*
 * Keeps a cell's text and hands it out as a copy: SetValue and GetValue both hold the control's
 * model lock, and GetCaption goes through GetValue, whichever column asks.
 */
#include "CXTPReportRecordItemText.h"

#include "CXTPReportControl.h"

#include <mutex>

CXTPReportRecordItemText::CXTPReportRecordItemText(const wchar_t *text) : m_value(text) {}

void CXTPReportRecordItemText::SetValue(const wchar_t *text)
{
    std::lock_guard<std::recursive_mutex> guard(CXTPReportControl::Model_Lock());
    m_value = text;
}

CString CXTPReportRecordItemText::GetValue() const
{
    std::lock_guard<std::recursive_mutex> guard(CXTPReportControl::Model_Lock());
    return m_value;
}

CString CXTPReportRecordItemText::GetCaption(CXTPReportColumn *)
{
    return GetValue();
}
