/*
 * Moves a GDI handle into and out of its single owner.
 */
#include "CGdiObject.h"

bool CGdiObject::Attach(HGDIOBJ handle)
{
    // A failed creation arrives as null and leaves the held object alone.
    if (!handle)
        return false;
    DeleteObject();
    m_hObject = handle;
    return true;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

bool CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return false;
    bool deleted = ::DeleteObject(m_hObject) != FALSE;
    m_hObject = nullptr;
    return deleted;
}
