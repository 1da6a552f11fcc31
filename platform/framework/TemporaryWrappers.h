#pragma once
// The wrappers that FromHandle makes for handles no object owns, one set per thread.
// A wrapper always carries its handle's current value, and none outlives its handle:
// whenever a new one is made, those whose handles are gone go first, so the set never
// holds more than the live handles it was asked about.

#include <memory>
#include <unordered_map>

template <class Wrapper, class Handle>
class TemporaryWrappers {
public:
    typedef bool (*Alive)(Handle);
    // puts the handle into the wrapper, or takes it out (null) without freeing it
    typedef void (*Bind)(Wrapper &, Handle);

    TemporaryWrappers(Alive alive, Bind bind) : m_alive(alive), m_bind(bind) {}
    TemporaryWrappers(const TemporaryWrappers &) = delete;
    TemporaryWrappers &operator=(const TemporaryWrappers &) = delete;
    ~TemporaryWrappers()
    {
        for (auto &entry : m_wrappers)
            m_bind(*entry.second, Handle());
    }

    Wrapper *Get(Handle handle)
    {
        auto found = m_wrappers.find(handle);
        if (found == m_wrappers.end()) {
            Forget_Dead();
            found = m_wrappers.emplace(handle, std::unique_ptr<Wrapper>(new Wrapper)).first;
        }
        // a caller may have detached or deleted through it, or the value may be reused
        m_bind(*found->second, handle);
        return found->second.get();
    }

    size_t Count() const { return m_wrappers.size(); }

private:
    void Forget_Dead()
    {
        for (auto entry = m_wrappers.begin(); entry != m_wrappers.end();) {
            if (m_alive(entry->first)) {
                ++entry;
            } else {
                m_bind(*entry->second, Handle());
                entry = m_wrappers.erase(entry);
            }
        }
    }

    Alive m_alive;
    Bind m_bind;
    std::unordered_map<Handle, std::unique_ptr<Wrapper>> m_wrappers;
};
