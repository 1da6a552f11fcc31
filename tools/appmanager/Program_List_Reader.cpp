/*
 * Refreshes the uninstall list on a worker thread and posts the resulting rows to the page window
 * as a heap vector whose address travels in the message's LPARAM. Start runs Read, Read builds the
 * rows with Rows_Of, and whoever handles the message turns the address back into an owner with
 * Take.
 */
#include "Program_List_Reader.h"

#include <objbase.h>
#include "App_Manager_Messages.h"

Program_List_Reader::Program_List_Reader(AUninstall_List &list, HWND page) : list(list), page(page) {}

bool Program_List_Reader::Start()
{
    return thread.Start([this] { Read(); });
}

bool Program_List_Reader::Stop_And_Wait(DWORD milliseconds)
{
    thread.Request_Stop();
    return thread.Wait_Pumping(milliseconds);
}

Program_Rows Program_List_Reader::Rows_Of(const AUninstall_List &list)
{
    Program_Rows rows;
    for (AUninstall_Entry *entry : list.Get_Entries()) {
        if (!entry->uninstallable || entry->display_name.empty())
            continue;
        rows.push_back(Program_Row{entry, entry->display_name, entry->small_icon, entry->update_or_system != 0});
    }
    return rows;
}

void Program_List_Reader::Read()
{
    HRESULT com = CoInitialize(nullptr);
    list.Refresh();
    if (SUCCEEDED(com))
        CoUninitialize();
    if (thread.Stop_Requested())
        return;
    auto rows = std::make_unique<Program_Rows>(Rows_Of(list));
    thread.Mark_Ending();
    // Ownership passes to the message only when the post succeeds; otherwise the unique_ptr frees
    // the rows here.
    if (PostMessageW(page, WM_APP_PROGRAMS_READ, 0, reinterpret_cast<LPARAM>(rows.get())))
        rows.release();
}

std::unique_ptr<Program_Rows> Program_List_Reader::Take(LPARAM lparam)
{
    return std::unique_ptr<Program_Rows>(reinterpret_cast<Program_Rows *>(lparam));
}
