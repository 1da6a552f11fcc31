#pragma once
// A map from keys to values with the framework's calls, positions walking in key order.

#include <iterator>
#include <map>

typedef struct __POSITION {} *POSITION;

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    explicit CMap(int = 10) {}
    // bucket counts have no meaning for an ordered map; kept for callers that set one
    void InitHashTable(unsigned, bool = true) {}
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }
    bool Lookup(ARG_KEY key, VALUE &value) const
    {
        auto found = m_items.find(key);
        if (found == m_items.end())
            return false;
        value = found->second;
        return true;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_items[key] = value; }
    VALUE &operator[](ARG_KEY key) { return m_items[key]; }
    bool RemoveKey(ARG_KEY key) { return m_items.erase(key) != 0; }
    void RemoveAll() { m_items.clear(); }

    // a position is the 1-based rank of the next entry
    POSITION GetStartPosition() const { return m_items.empty() ? nullptr : reinterpret_cast<POSITION>(1); }
    void GetNextAssoc(POSITION &position, KEY &key, VALUE &value) const
    {
        size_t rank = reinterpret_cast<size_t>(position);
        auto entry = std::next(m_items.begin(), rank - 1);
        key = entry->first;
        value = entry->second;
        position = rank < m_items.size() ? reinterpret_cast<POSITION>(rank + 1) : nullptr;
    }

private:
    std::map<KEY, VALUE> m_items;
};
