#pragma once
// Owner of one GDI object handle: deleted with the wrapper unless detached first.

#include "CObject.h"

#include <windows.h>

#include "TemporaryWrappers.h"
#include "Thread_Owned.h"

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject &) = delete;
    CGdiObject &operator=(const CGdiObject &) = delete;
    ~CGdiObject() override { DeleteObject(); }

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    bool Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    bool DeleteObject();
    int GetObject(int size, void *buffer) const { return ::GetObjectW(m_hObject, size, buffer); }

    // A wrapper for a handle this code does not own, for the calling thread; it never
    // deletes the handle and goes once the handle is gone.
    template <class T>
    static T *FromHandleOf(HGDIOBJ handle)
    {
        if (!handle)
            return nullptr;
        static Thread_Owned<TemporaryWrappers<T, HGDIOBJ>> temporaries([] {
            return new TemporaryWrappers<T, HGDIOBJ>([](HGDIOBJ object) { return ::GetObjectType(object) != 0; },
                                                     [](T &wrapper, HGDIOBJ object) { wrapper.m_hObject = object; });
        });
        return temporaries.Get().Get(handle);
    }
    static CGdiObject *FromHandle(HGDIOBJ handle) { return FromHandleOf<CGdiObject>(handle); }
};
