#pragma once
// The history pane: a slightly transparent list of the scan entries kept under the product
// key's "history" subkey; a click on one hands its counts to the main window.

#include "CDialog.h"
#include <string>
#include <vector>
#include "CListCtrl.h"

class CDialogHistory : public CDialog {
public:
    explicit CDialogHistory(CWnd *parent = nullptr);

    // Relists the entry names, the registry's last one first; a missing key leaves the
    // list as it is.
    void Refresh();
    // Posts WM_OPEN_HISTORY_ENTRY with a new AHistory_Counts of the entry at the index
    // (the receiver frees it); nothing for an index that names no entry.
    void Open_Entry(int index);

    CListCtrl &List() { return list; }

protected:
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(CDataExchange *exchange) override;
    void On_List_Click(NMHDR *header, LRESULT *result);
    DECLARE_MESSAGE_MAP()

private:
    CListCtrl list;
    // the entry names the rows were drawn from (a row's item data: its place here)
    std::vector<std::wstring> names;
};
