#pragma once
// The list under a summary section: each line a label, a coloured state bullet and a
// right-aligned text, given as "label#G|Y|R#text". The mouse selects nothing.

#include "CListBox.h"
#include "SmartBitmap.h"

#include <map>
#include <string>

class CCustomListBox : public CListBox {
public:
    struct Entry {
        int state;  // 0 green, 1 amber, 2 red
        std::wstring right;
    };
    struct Parsed {
        std::wstring label;
        Entry entry;
    };
    static Parsed Parse(const std::wstring &text);

    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id, UINT red, UINT green, UINT amber);
    void AddItem(const wchar_t *text);
    void Clear();
    int GetHeight() const { return 84; }
    const std::map<std::wstring, Entry> &Entries() const { return m_entries; }

    void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    SmartBitmap m_red, m_green, m_amber;
    // the item data points at the key, which lives as long as the entry
    std::map<std::wstring, Entry> m_entries;
};
