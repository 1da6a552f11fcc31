/*
 * Puts int indexes and range checks in front of a std::vector. Reading, writing and removing go
 * through Check, which throws CInvalidArgException; inserting has its own test, because the
 * position just past the end is valid there.
 */
#pragma once
// A growable array of values with the framework's index-based calls.

#include "CInvalidArgException.h"

#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE &>
class CArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    // -1 for an empty array, so a loop from 0 up to and including this bound does not run.
    int GetUpperBound() const { return GetSize() - 1; }
    // A negative size empties the array; the second parameter is ignored.
    void SetSize(int size, int = -1) { m_items.resize(size < 0 ? 0 : size); }
    int Add(ARG_TYPE item) { m_items.push_back(item); return GetSize() - 1; }
    TYPE &GetAt(int index) { Check(index); return m_items[index]; }
    const TYPE &GetAt(int index) const { Check(index); return m_items[index]; }
    void SetAt(int index, ARG_TYPE item) { Check(index); m_items[index] = item; }
    TYPE &operator[](int index) { return GetAt(index); }
    const TYPE &operator[](int index) const { return GetAt(index); }
    void InsertAt(int index, ARG_TYPE item)
    {
        if (index < 0 || index > GetSize())
            throw CInvalidArgException(L"Array index out of range");
        m_items.insert(m_items.begin() + index, item);
    }
    void RemoveAt(int index, int count = 1)
    {
        // The start must be an existing item even when count is 0. With 5 items, RemoveAt(3, 2)
        // passes since 3 + 2 is 5, while RemoveAt(3, 3) throws.
        Check(index);
        if (count < 0 || index + count > GetSize())
            throw CInvalidArgException(L"Array index out of range");
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }
    void RemoveAll() { m_items.clear(); }
    // The pointer holds only until the array next grows or is otherwise changed in size.
    TYPE *GetData() { return m_items.data(); }

private:
    void Check(int index) const
    {
        if (index < 0 || index >= GetSize())
            throw CInvalidArgException(L"Array index out of range");
    }
    std::vector<TYPE> m_items;
};
