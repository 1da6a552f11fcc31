// The add-on view and the startup view of the application manager page, which share one
// list of ticked rows: the add-ons removed as ticked, the startup entries switched by a click.

#include "CDialog_App_Manager.h"

#include <commctrl.h>
#include "AKey_Descr_File.h"
#include "App_Manager_Texts.h"
#include "resource.h"
#include "Text_Ids.h"

namespace {
// the two images of the row ticks
const int IMAGE_TICKED = 0, IMAGE_EMPTY = 1;

const int TEXT_SELECT_ONE = Text_Id::Select_At_Least_One_Option_173, TEXT_ADDONS_CHANGED = Text_Id::The_List_Of_Add_Ons;
}

void CDialog_App_Manager::Set_Progress(int percent)
{
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_PLUGIN_CANCEL), SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_PROGRESS), SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_PLUGIN_UNINSTALL), SW_HIDE);
    Set_Progress_Bar(percent);
}

void CDialog_App_Manager::Show_Plugins()
{
    if (leftovers)
        leftovers->Cancel();
    plugin_list.ShowWindow(SW_HIDE);
    plugin_list.DeleteAllItems();
    shown_plugins.clear();
    if (engine) {
        AList<APluginDescr *> &plugins = engine->Get_Plugins();
        for (int i = 0; i < plugins.count; ++i) {
            // a menu extension's name is its menu text, shown as its menu shows it
            const APluginDescr &plugin = *plugins.items[i];
            const std::wstring name = plugin.Get_Kind() == APluginDescr::KIND_MENU_EXTENSION
                                          ? App_Manager_Texts::Menu_Text_Shown(plugin.Get_Name().c_str())
                                          : std::wstring(plugin.Get_Name().c_str());
            int row = plugin_list.InsertItem(i, name.c_str());
            // the row stands for the stored entry at its place, never for its drawn text
            plugin_list.SetItemData(row, static_cast<DWORD_PTR>(shown_plugins.size()));
            shown_plugins.push_back(plugin);
            Set_Row_Tick(row, false);
            plugin_list.SetItemText(row, 1, plugins.items[i]->Get_Type().c_str());
        }
    }
    view_mode = VIEW_PLUGINS;
    Select_Tab(tab_plugins, tab_uninstall);
    Show_Only({IDC_AM_PLUGIN_LIST, IDC_AM_PLUGIN_UNINSTALL, IDC_AM_TITLE_PLUGINS, IDC_AM_TEXT_PLUGINS});
    Repaint();
}

void CDialog_App_Manager::Set_Row_Tick(int row, bool ticked)
{
    plugin_list.SetCheck(row, ticked);
    plugin_list.SetItem(row, 0, LVIF_IMAGE, nullptr, ticked ? IMAGE_TICKED : IMAGE_EMPTY, 0, 0, 0);
}

void CDialog_App_Manager::Toggle_Plugin_Row(int row)
{
    if (row < 0 || row >= plugin_list.GetItemCount())
        return;
    bool ticked = !plugin_list.GetCheck(row);
    Set_Row_Tick(row, ticked);
    if (view_mode == VIEW_STARTUP)
        Switch_Startup_Entry(row, ticked);
}

void CDialog_App_Manager::Show_Startup()
{
    if (leftovers)
        leftovers->Cancel();
    plugin_list.ShowWindow(SW_HIDE);
    // the rows point at the entries, which the reading frees
    plugin_list.DeleteAllItems();
    const std::vector<AStartup_List::Entry> &entries = startup.Read();
    for (size_t i = 0; i < entries.size(); ++i) {
        const AKey_Descr &record = *entries[i].record;
        int row = plugin_list.InsertItem(static_cast<int>(i), record.name.c_str());
        plugin_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(entries[i].record.get()));
        Set_Row_Tick(row, entries[i].on);
        plugin_list.SetItemText(row, 1,
                                record.Descr_Type == DESCR_TYPE_FILE ? record.key_path.c_str() : record.value_data.c_str());
    }
    view_mode = VIEW_STARTUP;
    // no tab stands for this view
    tab_uninstall.Deselect();
    tab_plugins.Deselect();
    Show_Only({IDC_AM_PLUGIN_LIST, IDC_AM_STARTUP_CAPTION});
    Repaint();
}

void CDialog_App_Manager::Switch_Startup_Entry(int row, bool on)
{
    auto *record = reinterpret_cast<AKey_Descr *>(plugin_list.GetItemData(row));
    if (!record)
        return;
    bool switched = false;
    if (record->Descr_Type == DESCR_TYPE_FILE)
        switched = engine && engine->Set_Startup_Folder_Item(*static_cast<AKey_Descr_File *>(record), on);
    else
        switched = AStartup_List::Set_Run_Item(*record, on);
    // the tick shows what the system does: an entry that could not be switched keeps its state
    if (!switched)
        Set_Row_Tick(row, !on);
}

void CDialog_App_Manager::On_List_Click(NMHDR *header, LRESULT *result)
{
    auto *activate = reinterpret_cast<NMITEMACTIVATE *>(header);
    LVHITTESTINFO hit{};
    hit.pt = activate->ptAction;
    int row = static_cast<int>(plugin_list.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0 && (hit.flags & LVHT_ONITEM))
        Toggle_Plugin_Row(row);
    *result = 0;
}

void CDialog_App_Manager::On_Plugin_Uninstall()
{
    if (view_mode == VIEW_PLUGINS)
        Remove_Ticked_Plugins();
}

void CDialog_App_Manager::Remove_Ticked_Plugins()
{
    ticked_rows.clear();
    for (int i = 0; i < plugin_list.GetItemCount(); ++i)
        if (plugin_list.GetCheck(i))
            ticked_rows.push_back(static_cast<int>(plugin_list.GetItemData(i)));
    if (ticked_rows.empty()) {
        Show_Box(Text(TEXT_SELECT_ONE), MB_OK);
        return;
    }
    if (!engine || !plugin_remover)
        return;
    view_mode = VIEW_PLUGIN_REMOVAL;
    Set_Progress_Bar(0);
    Show_Only({IDC_AM_PLUGIN_LIST, IDC_AM_PLUGIN_CANCEL, IDC_AM_PROGRESS, IDC_AM_TITLE_PLUGINS,
               IDC_AM_TEXT_PLUGINS});
    // a list that no longer matches the engine's add-ons is shown afresh, nothing removed
    const auto started = plugin_remover->Start(ticked_rows, shown_plugins);
    if (started == Plugin_Remover<AsCore>::STARTED)
        return;
    Show_Plugins();
    if (started == Plugin_Remover<AsCore>::LIST_CHANGED)
        Show_Box(Text(TEXT_ADDONS_CHANGED), MB_OK | MB_ICONINFORMATION);
}

void CDialog_App_Manager::On_Plugin_Cancel()
{
    if (view_mode != VIEW_PLUGIN_REMOVAL || !plugin_remover)
        return;
    plugin_remover->Cancel();
    plugin_remover->Wait_Pumping(INFINITE);
    Show_Plugins();
}

LRESULT CDialog_App_Manager::On_List_Refresh(WPARAM, LPARAM)
{
    if (view_mode == VIEW_PLUGIN_REMOVAL || view_mode == VIEW_PLUGINS)
        Show_Plugins();
    return 0;
}

LRESULT CDialog_App_Manager::On_Plugin_Progress(WPARAM percent, LPARAM)
{
    Set_Progress(static_cast<int>(percent));
    return 0;
}
