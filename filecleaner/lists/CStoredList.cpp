#include "CStoredList.h"

#include "CListFile.h"

bool CStoredList::Save(CListCtrlStyled &list, const std::wstring &path)
{
    CHeaderCtrl *header = list.GetHeaderCtrl();
    int columns = header ? header->GetItemCount() : 1;
    columns = columns > 2 ? 2 : columns;
    list.m_columnBuffer1.clear();
    list.m_columnBuffer2.clear();
    const int rows = list.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (columns > 0)
            list.m_columnBuffer1.push_back(list.GetItemText(row, 0).GetString());
        if (columns > 1)
            list.m_columnBuffer2.push_back(list.GetItemText(row, 1).GetString());
    }
    bool saved = CListFile::Save(path, list.m_columnBuffer1, list.m_columnBuffer2);
    list.m_columnBuffer1.clear();
    list.m_columnBuffer2.clear();
    return saved;
}

void CStoredList::Load(CListCtrlStyled &list, const std::wstring &path)
{
    CListFile::Load(path, list.m_columnBuffer1, list.m_columnBuffer2);
    int row = 0;
    while (!list.m_columnBuffer1.empty()) {
        list.InsertItem(row++, list.m_columnBuffer1.front().c_str());
        list.m_columnBuffer1.pop_front();
    }
    for (int i = 0; i < row && !list.m_columnBuffer2.empty(); ++i) {
        list.SetItemText(i, 1, list.m_columnBuffer2.front().c_str());
        list.m_columnBuffer2.pop_front();
    }
    list.m_columnBuffer2.clear();
}

std::vector<std::wstring> CStoredList::Column(const CListCtrlStyled &list, int column)
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).GetString());
    return texts;
}
