// The main window's menu of links: help, support, contact and about, each address opened in
// the user's browser, and what the user is told when none could show it.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "CMenu.h"
#include "Product_Settings.h"
#include "User_Start.h"
#include "Web_Link.h"
#include "resource.h"
#include "Text_Ids.h"

#include <memory>
#include <thread>

namespace {
const int Link_Not_Opened = Text_Id::The_Page_Could_Not_Be;
// how long a launcher that finds no browser may take to give up
const DWORD Browser_Start_Wait_Ms = 10000;
}

void CVELDRegistryCleanerDlg::On_Menu_Button()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const UINT items[] = {226, 227, 228, 3};
    for (UINT item : items)
        menu.AppendMenu(MF_STRING, item, language ? language->Get_String(static_cast<int>(item)) : L"");
    RECT button = {};
    if (CWnd *control = GetDlgItem(IDC_MAIN_MENU))
        control->GetWindowRect(&button);
    ::TrackPopupMenu(menu.m_hMenu, TPM_VERPOSANIMATION | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.top + 45, 0,
                     m_hWnd, nullptr);
}

void CVELDRegistryCleanerDlg::On_Help()
{
    Open_Link(Web_Link::Help_Page);
}

void CVELDRegistryCleanerDlg::On_Contact()
{
    Open_Link(Web_Link::Contact_Page);
}

void CVELDRegistryCleanerDlg::On_Support()
{
    std::wstring code = language ? language->Get_Language_Code() : L"en";
    Open_Link(Web_Link::Support_Address(Product_Settings::Text(Product_Settings::Support_Link), code));
}

void CVELDRegistryCleanerDlg::Open_Link(const std::wstring &address)
{
    // the shell shows nothing when it cannot: the user gets the address to open himself
    auto programs = std::make_shared<User_Start::Address_Programs>();
    if (!Web_Link::Open(address, *programs)) {
        Tell(AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Link_Not_Opened), {address}));
        return;
    }
    // nor does the launcher that finds no browser to start: its end is followed apart, and
    // the window goes on meanwhile
    const HWND window = m_hWnd;
    std::thread([programs, window, address] {
        if (!User_Start::No_Browser_Started(*programs, Browser_Start_Wait_Ms))
            return;
        auto *told = new std::wstring(address);
        if (!::PostMessageW(window, WM_LINK_NOT_SHOWN, 0, reinterpret_cast<LPARAM>(told)))
            delete told;
    }).detach();
}

LRESULT CVELDRegistryCleanerDlg::On_Link_Not_Shown(WPARAM, LPARAM address)
{
    std::unique_ptr<std::wstring> told(reinterpret_cast<std::wstring *>(address));
    if (told)
        Tell(AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Link_Not_Opened), {*told}));
    return 0;
}

void CVELDRegistryCleanerDlg::On_About()
{
    if (engine && engine->job != 0)
        return;
    Deselect_Tabs();
    Open_Settings_General();
}
