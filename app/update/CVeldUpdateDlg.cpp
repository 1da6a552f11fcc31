/*
 * Runs an update behind a dialog. OnInitDialog places the controls, then builds the verifier, the
 * Ui and the worker and starts a thread in the worker's Run. The worker reports through Ui, which
 * posts messages to the window, and WindowProc turns these into status text and bar moves on the
 * dialog's own thread. Stop_Worker cancels and joins that thread; OnDestroy and the destructor
 * both call it, so the thread is gone before the members it uses.
 */
#include "CVeldUpdateDlg.h"

#include <shellapi.h>
#include "AsLanguage_Manager.h"
#include "CProgramLog.h"
#include "Full_Path_Start.h"
#include "CWinApp.h"
#include "Control_Place.h"
#include "Dialog_Place.h"
#include "UpdateSettings.h"
#include "resource.h"
#include "CMessageBox.h"
#include "Text_Ids.h"

namespace {
const int TEXT_PLEASE_WAIT = Text_Id::Please_Wait, TEXT_CANCEL = Text_Id::Cancel_380;

// the worker's requests to the dialog's thread; it never sends, so it never waits on it
enum {
    WM_UPDATE_STATUS = WM_APP + 40, // lparam: a text of static lifetime
    WM_UPDATE_RANGE,                // lparam: the length in KiB steps, see Bar_Units
    WM_UPDATE_POSITION,
    WM_UPDATE_MARQUEE,
    WM_UPDATE_FINISHED
};

// The bar counts in 32 bits; a package longer than that moves it in kibibytes.
LPARAM Bar_Units(unsigned long long bytes, unsigned long long total)
{
    // total picks the unit for the length and the positions alike: a package of 3 GiB gives a
    // range of 3,145,728, and 1 GiB done gives 1,048,576, a third of it.
    return static_cast<LPARAM>(total > 0x7FFFFFFF ? bytes / 1024 : bytes);
}
}

// The worker calls this on its own thread. Status, bar and close requests are posted and return at
// once, but Show_Warning and Start_Program do their work right there, so a message box holds up
// the worker until it is answered.
class CVeldUpdateDlg::Ui : public UpdateWorkerUi {
public:
    // Copies the window handle, so the window must exist before a Ui is made.
    explicit Ui(CVeldUpdateDlg &dialog) : dialog(dialog.m_hWnd), owner(dialog) {}
    void Set_Status(const wchar_t *text) override { ::PostMessageW(dialog, WM_UPDATE_STATUS, 0, reinterpret_cast<LPARAM>(text)); }
    void Set_Progress_Range(unsigned long long value) override
    {
        // Kept for Set_Progress, which must scale by the same length; until a range is set it is 0
        // and positions count in bytes.
        total = value;
        ::PostMessageW(dialog, WM_UPDATE_RANGE, 0, Bar_Units(value, value));
    }
    void Set_Progress(unsigned long long value) override
    {
        ::PostMessageW(dialog, WM_UPDATE_POSITION, 0, Bar_Units(value, total));
    }
    void Start_Marquee() override { ::PostMessageW(dialog, WM_UPDATE_MARQUEE, 0, 0); }
    void Finish_Progress() override { ::PostMessageW(dialog, WM_UPDATE_FINISHED, 0, 0); }
    void Show_Warning(const std::wstring &text, const std::wstring &caption) override
    {
        GetProgramLog()->WriteEntry(L"Update", text.c_str());
        // The log entry above is written with or without a sink; a sink replaces the box.
        if (owner.warning_sink)
            owner.warning_sink(text, caption);
        else
            CMessageBox::Show(nullptr, nullptr, text.c_str(), MB_OK | MB_ICONWARNING);
    }
    // Takes the same way out as the user's Cancel, so the outcome has to be read from Result().
    void Close_Dialog() override { ::PostMessageW(dialog, WM_CLOSE, 0, 0); }
    void Start_Program(const std::wstring &path) override
    {
        // as itself: through the shell an association the user may change would pick what runs
        DWORD error = ERROR_SUCCESS;
        if (!Full_Path_Start::Start(path, L"", SW_SHOW, nullptr, error))
            GetProgramLog()->WriteEntry(L"Update", (L"The new program did not start: " + path).c_str());
    }

private:
    HWND dialog;
    CVeldUpdateDlg &owner;
    unsigned long long total = 0;
};

CVeldUpdateDlg::CVeldUpdateDlg(const wchar_t *address, const wchar_t *install_folder, CWnd *parent,
                               PackageVerifier *verifier)
    : CDialog(IDD_UPDATE_DIALOG, parent), m_address(address), m_folder(install_folder), verifier(verifier)
{
    // Loaded without LR_SHARED, so the dialog owns the icon and the destructor destroys it.
    m_icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE));
}

CVeldUpdateDlg::~CVeldUpdateDlg()
{
    // Covers a dialog whose OnDestroy never ran; after an earlier stop there is nothing left to
    // join.
    Stop_Worker();
    if (m_icon)
        ::DestroyIcon(m_icon);
}

void CVeldUpdateDlg::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_UPDATE_PROGRESS, m_progress);
    DDX_Control(exchange, IDC_UPDATE_STATUS, m_status);
    DDX_Control(exchange, IDCANCEL, m_cancel);
    DDX_Control(exchange, IDC_UPDATE_WAIT, m_wait);
}

BOOL CVeldUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    // When the picture does not load, the window keeps the size it had.
    if (m_background.LoadFromResource(IDB_UPDATE_BACKGROUND, L"PNG", AfxGetResourceHandle()))
        SetWindowPos(nullptr, 0, 0, m_background.GetWidth(), m_background.GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    // in pixels of the background, whatever the template's font makes of its units
    const RECT frame = Frame();
    // With Frame() at 30, 222, 510, 312 the status line starts at y 188, the bar at 45, 268 with a
    // width of 450, and Cancel at 414, 322.
    const Control_Place places[] = {
        {IDC_UPDATE_STATUS, frame.left, frame.top - 34, frame.right - frame.left, 24},
        {IDC_UPDATE_WAIT, frame.left + 15, frame.top + 12, 300, 20},
        {IDC_UPDATE_PROGRESS, frame.left + 15, frame.top + 46, frame.right - frame.left - 30, 19},
        {IDCANCEL, frame.right - 96, frame.bottom + 10, 96, 29},
    };
    Move_Controls(m_hWnd, places, false);
    // Comes after the resize, since centring depends on the final size.
    Dialog_Place::Centre_On_Owner(m_hWnd);
    m_status.SetTransparent(TRUE).SetTextColor(0x444444).SetFontSize(10).SetFontBold(TRUE);
    m_wait.SetTransparent(TRUE).SetTextColor(0x444444).SetFontSize(10);
    m_cancel.SetImages(IDB_UPDATE_BUTTON_NORMAL, IDB_UPDATE_BUTTON_HOVER, IDB_UPDATE_BUTTON_PRESSED);
    m_cancel.SetFontHeight(20);
    m_cancel.SetTextOffset(CPoint(-10, -3));
    m_cancel.SetTextColor(0xFFFFFF);
    m_cancel.SetFontBold();
    if (language) {
        m_wait.SetText(language->Get_String(TEXT_PLEASE_WAIT));
        m_cancel.SetText(language->Get_String(TEXT_CANCEL));
    }

    const UpdateSettings settings = UpdateSettings::Load();
    // A verifier passed in stays the caller's and must outlive the worker; otherwise the dialog
    // makes and owns one from the saved settings.
    if (!verifier) {
        own_verifier = std::make_unique<AuthenticodeVerifier>(settings.publisher, settings.publisher_pins, language);
        verifier = own_verifier.get();
    }
    ui = std::make_unique<Ui>(*this);
    worker = std::make_unique<UpdateWorker>(m_address.GetString(), m_folder.GetString(), settings.download_host,
                                            *verifier, *ui, rules, language);
    // Started last, because Run may use the verifier, the Ui and the worker at once. result is
    // written on that thread, so it is settled only after the join.
    thread = std::thread([this] { result = worker->Run(); });
    return TRUE;
}

void CVeldUpdateDlg::Stop_Worker()
{
    // the worker uses this dialog's members: it must be gone before they are
    if (worker)
        worker->Cancel();
    // False before the thread starts and after a first join, which lets this run twice.
    if (thread.joinable())
        thread.join();
}

void CVeldUpdateDlg::OnCancel()
{
    // Only asks the worker to stop; the wait for its thread is left to OnDestroy.
    if (worker)
        worker->Cancel();
    CDialog::OnCancel();
}

void CVeldUpdateDlg::OnDestroy()
{
    Stop_Worker();
    CDialog::OnDestroy();
}

LRESULT CVeldUpdateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_UPDATE_STATUS:
        m_status.SetText(reinterpret_cast<const wchar_t *>(lParam));
        return 0;
    case WM_UPDATE_RANGE:
        m_progress.SendMessage(PBM_SETRANGE32, 0, lParam);
        m_progress.SendMessage(PBM_SETPOS, 0, 0);
        return 0;
    case WM_UPDATE_POSITION:
        // The bar moves forward only: at 500, a posted 400 is dropped. A new range is what takes
        // it back to 0.
        if (m_progress.SendMessage(PBM_GETPOS, 0, 0) < lParam)
            m_progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
        return 0;
    case WM_UPDATE_MARQUEE:
        m_progress.SendMessage(TPCM_SETOVERSHOOT, 120, 0);
        m_progress.SendMessage(PBM_SETPOS, 0, 0);
        m_progress.SendMessage(PBM_SETRANGE32, 0, 100);
        // The style goes on before PBM_SETMARQUEE, which works only on a bar that has it; the end
        // of the marquee undoes both in reverse order.
        m_progress.ModifyStyle(0, PBS_MARQUEE);
        m_progress.SendMessage(PBM_SETMARQUEE, TRUE, 10);
        return 0;
    case WM_UPDATE_FINISHED:
        m_progress.SendMessage(PBM_SETMARQUEE, FALSE, 0);
        m_progress.ModifyStyle(PBS_MARQUEE, 0);
        // Sets a known range again, so that 100 fills the bar whatever unit the download counted
        // in.
        m_progress.SendMessage(PBM_SETRANGE32, 0, 100);
        m_progress.SendMessage(PBM_SETPOS, 100, 0);
        return 0;
    case WM_CLOSE:
        OnCancel();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CVeldUpdateDlg::DrawBackGround(Gdiplus::Graphics &graphics, unsigned, unsigned)
{
    // Without a loaded picture the frame is still drawn.
    if (Gdiplus::Bitmap *picture = m_background.GetBitmap())
        graphics.DrawImage(picture, 0, 0, picture->GetWidth(), picture->GetHeight());
    Gdiplus::Pen pen(Gdiplus::Color(0xFFB6B5B5), 1.0f);
    const RECT frame = Frame();
    graphics.DrawRectangle(&pen, static_cast<INT>(frame.left), static_cast<INT>(frame.top),
                           static_cast<INT>(frame.right - frame.left), static_cast<INT>(frame.bottom - frame.top));
}

BOOL CVeldUpdateDlg::OnEraseBkgnd(CDC *dc)
{
    return EraseBackGround(m_hWnd, dc->m_hDC);
}

LRESULT CVeldUpdateDlg::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    // Reports the bare client area as a caption, so the window can be dragged by its background;
    // Cancel is a window of its own and still gets its clicks.
    return hit == HTCLIENT ? HTCAPTION : hit;
}
