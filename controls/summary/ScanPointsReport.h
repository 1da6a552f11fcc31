#pragma once
// The summary panel of the scan progress page: three collapsible sections, at most one
// open, each a header with a count and a list of category lines. Its header pictures
// follow the UI language.

#include "CCustomListBox.h"
#include "IMultilanguage.h"
#include "InteractiveArrow.h"

#include <set>
#include <string>

class AsLanguage_Manager;

class ScanPointsReport : public CWnd, public IMultilanguage {
public:
    explicit ScanPointsReport(AsLanguage_Manager *language);
    ~ScanPointsReport() override;

    void OpenSection(int section);
    void AddSection1Line(const wchar_t *text) { Add_Line(m_list1, text); }
    void AddSection2Line(const wchar_t *text) { Add_Line(m_list2, text); }
    void AddSection3Line(const wchar_t *text) { Add_Line(m_list3, text); }
    void SetSection1Count(int count) { m_header1.SetCount(count); }
    void SetSection2Count(int count) { m_header2.SetCount(count); }
    void SetSection3Count(int count) { m_header3.SetCount(count); }
    void ResetCounts();
    void Clear();
    void Set_Language(int language) override;

    int Current_Section() const { return m_current; }
    // the y of headers 1-3 and of the open list (-1 none) for a layout (0 all closed)
    struct Layout {
        int header[3];
        int list_y;
    };
    static Layout Layout_Of(int open, int header_height, int list_height);

    InteractiveArrow m_header3, m_header2, m_header1;
    CCustomListBox m_list3, m_list2, m_list1;

protected:
    int OnCreate(LPCREATESTRUCTW create) override;
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Add_Line(CCustomListBox &list, const wchar_t *text);
    void Apply_Layout(int open);

    std::set<std::wstring> m_added;
    CRect m_rect;
    AsLanguage_Manager *m_language;
    bool m_listening = false;
    int m_current = 0;
};
