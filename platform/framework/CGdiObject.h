#pragma once
// Owner of one GDI object handle: deleted with the wrapper unless detached first.

#include "CObject.h"

#include <windows.h>

#include <map>
#include <memory>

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

    // A wrapper for a handle this code does not own; it lives as long as the thread and
    // never deletes the handle.
    template <class T>
    static T *FromHandleOf(HGDIOBJ handle)
    {
        if (!handle)
            return nullptr;
        thread_local std::map<HGDIOBJ, std::unique_ptr<T, void (*)(T *)>> temporaries;
        auto found = temporaries.find(handle);
        if (found == temporaries.end()) {
            std::unique_ptr<T, void (*)(T *)> wrapper(new T, [](T *object) { object->Detach(); delete object; });
            wrapper->m_hObject = handle;
            found = temporaries.emplace(handle, std::move(wrapper)).first;
        }
        return found->second.get();
    }
    static CGdiObject *FromHandle(HGDIOBJ handle) { return FromHandleOf<CGdiObject>(handle); }
};
