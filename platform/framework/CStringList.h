#pragma once
// A list of strings walked by positions, as the framework's string list. A position is
// an element's place (the first is 1), not the element: AddHead and RemoveAt move the
// positions of the elements after it.

#include "CMap.h"
#include "CString.h"

#include <vector>

class CStringList {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }
    POSITION AddTail(const CString &text) { m_items.push_back(text); return To_Position(m_items.size() - 1); }
    POSITION AddHead(const CString &text) { m_items.insert(m_items.begin(), text); return To_Position(0); }
    CString &GetHead() { return m_items.front(); }
    CString &GetTail() { return m_items.back(); }
    CString RemoveHead() { CString head = m_items.front(); m_items.erase(m_items.begin()); return head; }
    CString RemoveTail() { CString tail = m_items.back(); m_items.pop_back(); return tail; }
    void RemoveAll() { m_items.clear(); }
    POSITION GetHeadPosition() const { return m_items.empty() ? nullptr : To_Position(0); }
    CString &GetNext(POSITION &position)
    {
        size_t index = From_Position(position);
        position = index + 1 < m_items.size() ? To_Position(index + 1) : nullptr;
        return m_items[index];
    }
    CString &GetAt(POSITION position) { return m_items[From_Position(position)]; }
    // positions are places in the list: the ones after a removed element move up by one
    void RemoveAt(POSITION position) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(From_Position(position))); }
    POSITION Find(const wchar_t *text) const
    {
        for (size_t index = 0; index < m_items.size(); ++index) {
            if (m_items[index] == text)
                return To_Position(index);
        }
        return nullptr;
    }

private:
    static POSITION To_Position(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
    static size_t From_Position(POSITION position) { return reinterpret_cast<size_t>(position) - 1; }
    std::vector<CString> m_items;
};
