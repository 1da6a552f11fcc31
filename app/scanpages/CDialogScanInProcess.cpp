// The scan page's set-up, its clicks and its painting. Its controls and language are in
// CDialogScanInProcess_Layout.cpp, what the engine's messages and a job's end do to it in
// CDialogScanInProcess_Jobs.cpp.
#include "CDialogScanInProcess.h"

#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "CDialogScanStepSelectOptions.h"
#include "Scan_Page_Messages.h"
#include "scan_pages_ids.h"
#include "CMessageBox.h"
#include "GdiplusFont.h"
#include "Text_Ids.h"

namespace
{
const RECT Heading_Rect = {280, 220, 480, 240};
}

BEGIN_MESSAGE_MAP(CDialogScanInProcess, CDialog)
ON_BN_CLICKED(IDC_SCAN_FIX, On_Fix)
ON_BN_CLICKED(IDC_SCAN_PAUSE, On_Pause)
ON_BN_CLICKED(IDC_SCAN_AGAIN, On_Scan_Again)
ON_BN_CLICKED(IDC_SCAN_VIEW_DETAILS, On_View_Details)
ON_BN_CLICKED(IDC_SCAN_SETTINGS_LINK, On_Settings_Link)
ON_BN_CLICKED(IDC_SCAN_SHOW_REPORT, On_Show_Report)
END_MESSAGE_MAP()

CDialogScanInProcess::CDialogScanInProcess(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_SCAN_PROGRESS, parent), language(language), engine(engine), details(language, engine, this),
      summary(language)
{
    // The manager now knows this page, so the destructor takes it off the list again under the
    // same null check.
    if (language)
        language->Add_Listener(this);
}

CDialogScanInProcess::~CDialogScanInProcess()
{
    if (language)
        language->Remove_Listener(this);
    if (details.m_hWnd)
        details.DestroyWindow();
    ReleaseBackGround();
    if (erase_picture)
        ::DeleteObject(erase_picture);
}

const wchar_t *CDialogScanInProcess::Text(int id) const
{
    return language ? language->Get_String(id) : L"";
}

// Posted, not sent: the call returns before the parent acts, so the page finishes its own step
// first. Without a parent the message is dropped.
void CDialogScanInProcess::Post_Parent(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (CWnd *parent = GetParent())
        parent->PostMessage(message, wparam, lparam);
}

void CDialogScanInProcess::Show_Last_Scan()
{
    // With a total of 12 the number stands between the two language texts, one space on each side.
    // The string is built even without a window, so Get_Heading is current before the page is
    // created.
    heading = std::wstring(Text(Text_Id::Total_Problems)) + L" " + std::to_wstring(total) + L" " + Text(Text_Id::Text_135);
    if (m_hWnd) {
        RECT wider = Heading_Rect;
        // The total is aligned to the right edge and not clipped, so a long one can reach out to
        // the left; the redrawn strip therefore starts at 180, not 280.
        wider.left -= 100;
        InvalidateRect(&wider, true);
    }
}

void CDialogScanInProcess::On_Fix()
{
    // records are only ever the page's own scan's
    Check_Job_Owner();
    // Tested after Check_Job_Owner, which may just have set the page to idle and dropped its
    // records.
    if ((state != SCAN_PAGE_QUICK_DONE && state != SCAN_PAGE_CUSTOM_DONE) || !holds_records || !engine)
        return;
    // exactly the boxes as they are drawn: they are what the user chose
    std::vector<AKey_Descr *> chosen = details.Checked_Records();
    auto *list = new AList<AKey_Descr *>(4096);
    for (AKey_Descr *record : chosen)
        list->Append(record);
    // The page's controls and state are changed only below this call, so a refusal needs nothing
    // undone but the list.
    if (!engine->Start_Clean(list, CDialogScanStepSelectOptions::Job_Owner())) {
        // refused: the list stays ours and the page as it was
        delete list;
        CMessageBox::Show(m_hWnd, language, Text(Text_Id::Another_Task_Of_Quillmark_Hivekeeper), MB_OK);
        return;
    }
    // The state still tells quick from custom here, which picks the cleaning text; it has to be
    // read before it becomes SCAN_PAGE_REPAIRING below.
    Show({state == SCAN_PAGE_CUSTOM_DONE ? IDC_SCAN_CLEANING_CUSTOM : IDC_SCAN_CLEANING}, true);
    Show({IDC_SCAN_RESULTS_NOTE, IDC_SCAN_REPAIR_PROMPT, IDC_SCAN_REPAIR_PROMPT_2, IDC_SCAN_REPAIR_PROMPT_3,
          IDC_SCAN_PLUS_HINT},
         false);
    Show({IDC_SCAN_PROGRESS_BAR}, true);
    progress.SendMessage(PBM_SETPOS, 0);
    // a repair cannot be paused: its button stops it
    SetDlgItemText(IDC_SCAN_PAUSE, Text(Text_Id::Stop_Clean));
    Show({IDC_SCAN_PAUSE}, true);
    if (CWnd *pause = GetDlgItem(IDC_SCAN_PAUSE))
        pause->EnableWindow(true);
    Show({IDC_SCAN_FIX, IDC_SCAN_AGAIN}, false);
    // Add_Repair_Item and On_Job_Done take the repair's messages only in this state, and On_Pause
    // reads it to stop the job rather than pause it.
    state = SCAN_PAGE_REPAIRING;
    // as for a scan: another page would hide the repair's progress, and its jobs wait anyway
    Post_Parent(Scan_Page_Messages::Disable_Navigation, 0, 0);
    Invalidate();
}

void CDialogScanInProcess::On_Pause()
{
    if (!engine)
        return;
    if (state == SCAN_PAGE_REPAIRING) {
        engine->Stop();
        return;
    }
    // The button names the next action: once paused it offers to resume, and the second click
    // sends false to the engine.
    paused = !paused;
    engine->Pause(paused);
    SetDlgItemText(IDC_SCAN_PAUSE, Text(paused ? Text_Id::Resume_Scan : Text_Id::Pause_Scan));
}

void CDialogScanInProcess::On_Scan_Again()
{
    state = SCAN_PAGE_IDLE;
    Post_Parent(Scan_Page_Messages::Go_To_Page, ID_PAGE_SCAN, 0);
}

void CDialogScanInProcess::On_View_Details()
{
    // while a job runs the rows may still change or go
    if (!holds_records || state == SCAN_PAGE_REPAIRING || !Make_Details())
        return;
    // The engine's owner may have changed since the page got its records; a reset here clears
    // holds_records, which is why that is asked again before the view opens.
    Check_Job_Owner();
    if (holds_records)
        details.ShowWindow(SW_SHOW);
}

bool CDialogScanInProcess::Make_Details()
{
    // a pop-up owned by the main window: shown, it disables the whole window
    return details.m_hWnd || (m_hWnd && details.Create(IDD_SCAN_DETAILS, this));
}

void CDialogScanInProcess::On_Settings_Link()
{
    if (CWnd *parent = GetParent())
        parent->SendMessage(Scan_Page_Messages::Go_To_Page, ID_PAGE_SETTINGS, 0);
}

void CDialogScanInProcess::On_Show_Report()
{
    // Both messages go through the parent's queue in this order, so the page change is handled
    // before the request for the results.
    Post_Parent(Scan_Page_Messages::Go_To_Page, ID_PAGE_REPORT, 0);
    Post_Parent(Scan_Page_Messages::Show_Current_Results, 4, 0);
}

void CDialogScanInProcess::DrawBackGround(Gdiplus::Graphics &graphics, unsigned, unsigned)
{
    // the picture is the whole surface: cleared, not filled by a brush
    graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
    left_edge.Draw(graphics, 0, 0);
    tile.Fill_Across(graphics, 4, 0, 700);
    right_edge.Draw(graphics, 700, 0);
}

// Draws the page by way of a kept bitmap. Its key joins the client size, a letter for the state's
// picture and the heading, so a clean page of 700 by 400 gives "700x400|c|". While the key stays
// the same the bitmap is only copied.
BOOL CDialogScanInProcess::OnEraseBkgnd(CDC *dc)
{
    RECT client = {};
    GetClientRect(&client);
    const bool clean = state == SCAN_PAGE_CLEAN;
    // These tests mirror the ones in Draw_Erase; a state that changed the drawing there but not
    // the key here would leave an old picture on the screen.
    const bool with_heading = !clean && state != SCAN_PAGE_IDLE && (state != SCAN_PAGE_ENDED || summary_kept);
    const bool with_cross = state == SCAN_PAGE_QUICK_DONE || state == SCAN_PAGE_CUSTOM_DONE;
    const std::wstring key = std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom) + L"|" +
                             (clean        ? L"c"
                              : with_cross ? L"x"
                                           : L"-") +
                             L"|" + (with_heading ? heading : L"");
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = screen ? ::CreateCompatibleDC(screen) : nullptr;
    if (memory && (!erase_picture || key != erase_key)) {
        if (erase_picture)
            ::DeleteObject(erase_picture);
        erase_picture = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        // Emptied until the drawing is done: if no bitmap could be made, the key does not match
        // and the page is drawn straight to the given DC below.
        erase_key.clear();
        if (erase_picture) {
            // The previous object is put back after the drawing, as GDI does not delete a bitmap
            // that is still selected into a DC.
            HGDIOBJ previous = ::SelectObject(memory, erase_picture);
            Draw_Erase(memory);
            ::SelectObject(memory, previous);
            erase_key = key;
        }
    }
    if (memory && erase_picture && erase_key == key) {
        HGDIOBJ previous = ::SelectObject(memory, erase_picture);
        ::BitBlt(dc->m_hDC, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, previous);
    } else {
        Draw_Erase(dc->m_hDC);
    }
    if (memory)
        ::DeleteDC(memory);
    if (screen)
        ::ReleaseDC(m_hWnd, screen);
    return TRUE;
}

void CDialogScanInProcess::Set_Heading_Face(const std::wstring &face)
{
    heading_face = face;
    if (m_hWnd)
        Make_Heading_Font();
}

void CDialogScanInProcess::Make_Heading_Font()
{
    // a machine without the face (and without a generic family) still draws the total, in
    // GDI's nearest face
    if (HDC dc = ::GetDC(m_hWnd)) {
        heading_font = Make_Gdiplus_Font(dc, heading_face.c_str(), 10.0f, Gdiplus::FontStyleBold);
        ::ReleaseDC(m_hWnd, dc);
    }
}

void CDialogScanInProcess::Draw_Erase(HDC dc)
{
    EraseBackGround(m_hWnd, dc);
    Gdiplus::Graphics graphics(dc);
    // A clean page gets the check mark on the background, without frame, total or cross.
    if (state == SCAN_PAGE_CLEAN) {
        check_mark.Draw(graphics, 250, 110);
        return;
    }
    Gdiplus::Pen frame(Gdiplus::Color(0xFFB6B5B5), 1);
    graphics.DrawRectangle(&frame, 10, 240, 685, 95);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    // Without a font the total is left out and the rest of the page is still drawn.
    if (state != SCAN_PAGE_IDLE && (state != SCAN_PAGE_ENDED || summary_kept) && heading_font) {
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentFar);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip);
        Gdiplus::SolidBrush orange(Gdiplus::Color(0xFFFF5500));
        const Gdiplus::RectF rect(static_cast<float>(Heading_Rect.left), static_cast<float>(Heading_Rect.top),
                                  static_cast<float>(Heading_Rect.right - Heading_Rect.left),
                                  static_cast<float>(Heading_Rect.bottom - Heading_Rect.top));
        graphics.DrawString(heading.c_str(), -1, heading_font.get(), rect, &format, &orange);
    }
    if (state == SCAN_PAGE_QUICK_DONE || state == SCAN_PAGE_CUSTOM_DONE)
        red_cross.Draw(graphics, 17, 257);
}

HBRUSH CDialogScanInProcess::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        int id = window ? window->GetDlgCtrlID() : 0;
        if (id == IDC_SCAN_CLEAN_MESSAGE)
            ::SetTextColor(dc->m_hDC, RGB(0x1A, 0x7C, 0x2F));
        // The empty brush leaves the page's drawing visible behind the static text; as a stock
        // object it needs no deleting.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}
