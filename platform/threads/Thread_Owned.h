#pragma once
// One object of T for each thread that asks for it: made at the thread's first Get, deleted
// when the thread ends. Use it instead of a thread_local that has a destructor: this
// toolchain emulates thread storage and frees a thread's block before the destructors of the
// objects in it run, so each such destructor reads freed memory and frees what it finds there,
// which corrupts the heap of every program whose worker threads end. A fiber-local slot is
// the system's own and calls back at thread end with the object still whole.
// For the program's image and what links into it: a DLL that can be unloaded would leave the
// slot calling back into code that is gone.

#include <windows.h>

#include <new>

template <class T>
class Thread_Owned {
public:
    typedef T *(*Make)();

    explicit Thread_Owned(Make make = [] { return new T(); }) : m_make(make), m_slot(::FlsAlloc(&Thread_Owned::Free))
    {
    }
    Thread_Owned(const Thread_Owned &) = delete;
    Thread_Owned &operator=(const Thread_Owned &) = delete;
    // No destructor on purpose: the slot stays for the whole process, as threads may still
    // end after static objects are gone; the system frees it with the process.

    T &Get()
    {
        if (m_slot == FLS_OUT_OF_INDEXES)
            throw std::bad_alloc();
        // the slot's calls clear the thread's last error, which callers may still want
        const DWORD error = ::GetLastError();
        void *held = ::FlsGetValue(m_slot);
        if (!held) {
            T *made = m_make();
            if (!::FlsSetValue(m_slot, made)) {
                delete made;
                throw std::bad_alloc();
            }
            held = made;
        }
        ::SetLastError(error);
        return *static_cast<T *>(held);
    }

private:
    static void WINAPI Free(void *held) { delete static_cast<T *>(held); }

    Make m_make;
    DWORD m_slot;
};
