#pragma once
// The add-on remover of the application manager: removes the ticked add-ons one after the
// other on a worker thread, posting the progress to the main window and a refresh to the
// page at the end. Source is the engine (AsCore) or its add-on list: anything with
// Get_Plugins() and Remove_Plugin(const APluginDescr &). Each add-on is removed by a copy
// of its record taken when the rows were checked, so a refill meanwhile cannot move it.

#include <windows.h>
#include <string>
#include <vector>
#include "APluginDescr.h"
#include "AList.h"
#include "App_Manager_Messages.h"
#include "App_Manager_Texts.h"
#include "Worker_Thread.h"

// WM_ENGINE_PROGRESS of the engine's messages: wparam the percent
const UINT WM_PLUGIN_REMOVAL_PROGRESS = WM_USER + 2;

template <class Source>
class Plugin_Remover {
public:
    Plugin_Remover(Source &source, HWND progress_window, HWND page)
        : source(source), progress_window(progress_window), page(page)
    {
    }

    // rows: the ticked rows, each the place in shown of the record it was drawn from; shown:
    // the records the page's rows were drawn from, in the order it read them. Reads the
    // add-ons afresh first: when any ticked row's record is no longer the stored entry at its
    // place, nothing is removed and LIST_CHANGED comes back (the page shows the list again).
    enum Start_Result { STARTED, LIST_CHANGED, BUSY };
    Start_Result Start(const std::vector<int> &rows, const std::vector<APluginDescr> &shown)
    {
        if (thread.Is_Running())
            return BUSY;
        AList<APluginDescr *> &now = source.Get_Plugins();
        if (now.count != static_cast<int>(shown.size()))
            return LIST_CHANGED;
        for (int row : rows)
            if (row < 0 || row >= now.count || !Same_Entry(*now.items[row], shown[row]))
                return LIST_CHANGED;
        std::vector<APluginDescr> records;
        for (int row : rows)
            records.push_back(*now.items[row]);
        // a stop asked of an earlier removal that had already ended stops nothing now
        return thread.Start([this, records] { Remove(records); }) ? STARTED : BUSY;
    }

    // the stored entry itself, whatever the page made of its name
    static bool Same_Entry(const APluginDescr &a, const APluginDescr &b)
    {
        return a.kind == b.kind && a.view_32_bit == b.view_32_bit && a.per_user_class == b.per_user_class &&
               std::wstring(a.name.c_str()) == b.name.c_str() && std::wstring(a.target.c_str()) == b.target.c_str() &&
               std::wstring(a.key.c_str()) == b.key.c_str();
    }

    // "Cancel": the removal ends before its next add-on; the caller waits, then refreshes.
    void Cancel() { thread.Request_Stop(); }
    bool Is_Running() const { return thread.Is_Running(); }
    bool Wait_Pumping(DWORD milliseconds) { return thread.Wait_Pumping(milliseconds); }

private:
    void Remove(const std::vector<APluginDescr> &records)
    {
        int count = static_cast<int>(records.size());
        for (int i = 0; i < count; ++i) {
            if (thread.Stop_Requested())
                return;
            PostMessageW(progress_window, WM_PLUGIN_REMOVAL_PROGRESS,
                         static_cast<WPARAM>(App_Manager_Texts::Removal_Percent(i, count)), 0);
            source.Remove_Plugin(records[i]);
        }
        thread.Mark_Ending();
        PostMessageW(page, WM_APP_LIST_REFRESH, 0, 0);
    }

    Source &source;
    HWND progress_window;
    HWND page;
    Worker_Thread thread;
};
