/*
 * Delivers the stored message to a caller's buffer or to the error box.
 */
#include "CException.h"

#include "ErrorBox.h"

IMPLEMENT_DYNAMIC(CException, CObject)

BOOL CException::GetErrorMessage(wchar_t *buffer, UINT size, UINT *helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || size == 0)
        return FALSE;
    // The size includes the terminator: 8 keeps at most 7 characters.
    lstrcpynW(buffer, m_message.c_str(), static_cast<int>(size));
    return !m_message.empty();
}

void CException::ReportError() const
{
    ErrorBox::Show(m_message.c_str());
}
