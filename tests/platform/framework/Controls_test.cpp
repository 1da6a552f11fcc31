// The controls, common dialogs and waits that the pages build on: command ranges, combo
// box, date-time picker, tooltips, rich edit, the file dialog, list search and columns,
// removal from a string list by position, and a wait that handles sent messages.
#include <gtest/gtest.h>
#include "TestMessages.h"

#include "Framework.h"

#include <vector>

namespace {
// Keeps the ids each range handler is given, in the order they arrive, so that a test can compare
// them with what it sent.
class RangeWindow : public CWnd {
public:
    std::vector<UINT> commands, clicks;
    void On_Command(UINT id) { commands.push_back(id); }
    void On_Click(UINT id) { clicks.push_back(id); }
    DECLARE_MESSAGE_MAP()
};

// Both ends of a range belong to it: 702 and 718 reach On_Command, 722 and 746 reach On_Click.
BEGIN_MESSAGE_MAP(RangeWindow, CWnd)
    ON_COMMAND_RANGE(702, 718, On_Command)
    ON_CONTROL_RANGE(BN_CLICKED, 722, 746, On_Click)
END_MESSAGE_MAP()

struct Parent_Window {
    // A visible window to hold the controls of one test. The tests declare it before their
    // controls, so its destructor runs after theirs.
    CWnd window;
    Parent_Window()
    {
        window.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    }
    ~Parent_Window() { window.DestroyWindow(); }
};
}

TEST(CommandRange, HandlersAreGivenTheIdOfTheirRange)
{
    RangeWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"range", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // WM_COMMAND carries the sending control here; a menu or an accelerator leaves it zero.
    LPARAM control = reinterpret_cast<LPARAM>(window.m_hWnd);
    struct Case {
        UINT id, code;
        LPARAM from;
    } sent[] = {
        {702, BN_CLICKED, control}, {718, 0, 0},        {719, BN_CLICKED, control}, {710, 1, control},
        {722, BN_CLICKED, control}, {746, BN_CLICKED, control}, {730, 0, 0},  {747, BN_CLICKED, control},
    };
    // Four of the eight messages find a handler. 719 and 747 lie just past their ranges, 710
    // carries a code other than BN_CLICKED, and 730 comes from no control, so it is a command and
    // not a click. 718 with code 0 and no control is a plain command and is taken.
    for (const Case &message : sent)
        window.SendMessage(WM_COMMAND, MAKEWPARAM(message.id, message.code), message.from);
    EXPECT_EQ(window.commands, (std::vector<UINT>{702, 718}));
    EXPECT_EQ(window.clicks, (std::vector<UINT>{722, 746}));
    window.DestroyWindow();
}

TEST(ComboBox, ItemsTheirDataAndTheSelection)
{
    Parent_Window parent;
    CComboBox combo;
    // For a combo box the height of the rectangle includes the dropped list. CBS_SORT orders the
    // items as they are added: Deutsch 0, English 1, Français 2, Italiano 3.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(5, 5, 150, 200), &parent.window, 761));
    for (const wchar_t *name : {L"Italiano", L"English", L"Deutsch", L"Français"})
        combo.AddString(name);
    EXPECT_EQ(combo.GetCount(), 4);
    CString text;
    combo.GetLBText(0, text);
    EXPECT_EQ(text, CString(L"Deutsch")) << "sorted";
    // -1 starts the search before the first item, so the whole list is looked through.
    int english = combo.FindStringExact(-1, L"english");
    EXPECT_EQ(english, 1) << "found without regard to case";
    // FindString is content with the beginning of an item, where FindStringExact wants all of it.
    EXPECT_EQ(combo.FindString(-1, L"Fr"), 2);
    combo.SetItemData(english, 1);
    EXPECT_EQ(combo.SetCurSel(english), english);
    EXPECT_EQ(combo.GetCurSel(), english);
    EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), 1u);
    EXPECT_EQ(combo.SelectString(-1, L"Ital"), 3);
    // There is no item 17. The text still holds "Deutsch" from above, so it has to be emptied and
    // not just left alone.
    combo.GetLBText(17, text);
    EXPECT_TRUE(text.IsEmpty());
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST(DateTimePicker, KeepsItsTimeAndFormat)
{
    // Registers the window class of the date and time picker, which Create needs.
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_DATE_CLASSES};
    ASSERT_TRUE(::InitCommonControlsEx(&classes));
    Parent_Window parent;
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT | DTS_UPDOWN, CRect(5, 5, 120, 30), &parent.window, 689));
    EXPECT_TRUE(picker.SetFormat(L"HH:mm"));
    // The third field is the day of the week and the fourth the day of the month: Tuesday, 1
    // January 2008, 13:45.
    SYSTEMTIME time = {2008, 1, 2, 1, 13, 45, 0, 0};
    EXPECT_TRUE(picker.SetTime(&time));
    SYSTEMTIME read = {};
    EXPECT_EQ(picker.GetTime(&read), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(read.wYear, 2008);
    EXPECT_EQ(read.wDay, 1);
    EXPECT_EQ(read.wHour, 13);
    EXPECT_EQ(read.wMinute, 45);
    // HH counts to 24 hours, so the text is 13:45 and not 01:45.
    EXPECT_EQ(picker.GetWindowText(), CString(L"13:45"));
}

TEST(ToolTip, ToolsAreAddedRetextedAndRemoved)
{
    Parent_Window parent;
    CButton update, help;
    ASSERT_TRUE(update.Create(L"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 30), &parent.window, 293));
    ASSERT_TRUE(help.Create(L"", WS_CHILD | WS_VISIBLE, CRect(60, 5, 110, 30), &parent.window, 294));
    CToolTipCtrl tips;
    // Tips without a parent window are refused, and the same object can still be created
    // afterwards.
    EXPECT_FALSE(tips.Create(nullptr));
    ASSERT_TRUE(tips.Create(&parent.window));
    EXPECT_TRUE(tips.AddTool(&update, L"Update"));
    EXPECT_TRUE(tips.AddTool(&help, L"Help"));
    tips.Activate(true);
    EXPECT_EQ(tips.GetToolCount(), 2);
    EXPECT_EQ(tips.GetText(&update), CString(L"Update"));
    tips.UpdateTipText(L"Mise à jour", &update);
    EXPECT_EQ(tips.GetText(&update), CString(L"Mise à jour"));
    // A tooltip control hears of the mouse over its tools through the messages relayed to it; this
    // made-up move takes the place of one from a message loop.
    MSG move = {update.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), static_cast<DWORD>(::GetMessageTime()), {8, 8}};
    tips.RelayEvent(&move);
    tips.DelTool(&help);
    // Two tools were added and one removed, so the one for the update button is left.
    EXPECT_EQ(tips.GetToolCount(), 1);
    tips.DestroyWindow();
}

TEST(RichEdit, ShowsTextOfManyLines)
{
    Parent_Window parent;
    CRichEditCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL, CRect(5, 5, 300, 200),
                            &parent.window, 1000));
    edit.LimitText(1 << 20);
    edit.SetBackgroundColor(false, RGB(255, 255, 255));
    edit.SetWindowText(L"productVersion\r\nosVersion\r\nlanguage");
    EXPECT_EQ(edit.GetLineCount(), 3);
    // With nothing selected, ReplaceSel inserts and overwrites nothing; the line break at the
    // start of its text turns three lines into four.
    edit.SetSel(-1, -1);
    edit.SetReadOnly(false);
    edit.ReplaceSel(L"\r\nmemory");
    EXPECT_EQ(edit.GetLineCount(), 4);
}

namespace {
// re-texts the dialog's own controls as the localised file dialog does, then cancels
class Localised_File_Dialog : public CFileDialog {
public:
    Localised_File_Dialog() : CFileDialog(true, nullptr, nullptr, 0x1004, L"All Files (*.*)|*.*||") {}
    CString okText, cancelText;
    BOOL OnInitDialog() override
    {
        // The buttons belong to the parent of this object's window, so they are reached through
        // it. The cancel is posted, not sent: it is handled once the initialisation has returned
        // and the dialog's own loop runs.
        CWnd *dialog = GetParent();
        dialog->SetDlgItemText(IDOK, L"Ouvrir");
        dialog->SetDlgItemText(IDCANCEL, L"Annuler");
        okText = dialog->GetDlgItemText(IDOK);
        cancelText = dialog->GetDlgItemText(IDCANCEL);
        ::PostMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, IDCANCEL)));
        return TRUE;
    }
};
}

TEST(FileDialog, ItsOwnControlsCanBeRetextedAndCancelGivesNoPath)
{
    Localised_File_Dialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.okText, CString(L"Ouvrir"));
    EXPECT_EQ(dialog.cancelText, CString(L"Annuler"));
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_ofn.Flags & 0x1004, 0x1004u);
}

TEST(ListControl, FindsItemsAndRetextsColumns)
{
    Parent_Window parent;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(5, 5, 300, 200), &parent.window, 1348));
    list.InsertColumn(0, L"Path", LVCFMT_LEFT, 200);
    list.InsertColumn(1, L"Type", LVCFMT_LEFT, 80);
    list.InsertItem(0, L"C:\\Temp\\a.txt");
    list.InsertItem(1, L"C:\\Data");
    // This one structure serves all the searches; only the text it points to changes.
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING;
    find.psz = L"c:\\data";
    EXPECT_EQ(list.FindItem(&find), 1) << "letters compared without regard to case";
    find.psz = L"C:\\Other";
    EXPECT_EQ(list.FindItem(&find), -1);
    find.psz = L"C:\\Temp\\a.txt";
    // The text is that of item 0 itself. The search begins behind the start item and does not wrap
    // round, so it finds nothing.
    EXPECT_EQ(list.FindItem(&find, 0), -1) << "searched after the start item only";

    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    // The field is not const because the same structure also receives text; SetColumn only reads
    // it.
    column.pszText = const_cast<wchar_t *>(L"Chemin");
    EXPECT_TRUE(list.SetColumn(0, &column));
    wchar_t text[32] = {};
    column.pszText = text;
    // Reading needs the size of the buffer, in characters and not in bytes.
    column.cchTextMax = 32;
    EXPECT_TRUE(list.GetColumn(0, &column));
    EXPECT_STREQ(text, L"Chemin");
    EXPECT_TRUE(list.Update(0));
    EXPECT_TRUE(list.RedrawItems(0, 1));
}

TEST(StringList, RemovesAnElementByItsPosition)
{
    CStringList list;
    for (const wchar_t *text : {L"first", L"second", L"third"})
        list.AddTail(text);
    POSITION found = list.Find(L"second");
    ASSERT_NE(found, nullptr);
    // The position is of no use once its element is gone, so the walk below starts again from the
    // head.
    list.RemoveAt(found);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(L"second"), nullptr);
    POSITION position = list.GetHeadPosition();
    EXPECT_EQ(list.GetNext(position), CString(L"first"));
    // GetNext returns the element and moves the position on; behind the last element the position
    // becomes null.
    EXPECT_EQ(list.GetNext(position), CString(L"third"));
    EXPECT_EQ(position, nullptr);
}

TEST(MessageWait, AWorkerThatSendsToTheWaitingThreadNeverDeadlocks)
{
    // Answers one private message with 42 and counts it, so the test sees both that the message
    // was handled and that its answer got back.
    class Answering : public CWnd {
    public:
        int heard = 0;
        LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP + 3) {
                ++heard;
                return 42;
            }
            return CWnd::DefWindowProc(message, wParam, lParam);
        }
    } window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"waiting", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    struct Sender {
        HWND target;
        LRESULT answer;
        static DWORD WINAPI Run(void *self)
        {
            Sender *sender = static_cast<Sender *>(self);
            // A message sent to another thread's window blocks the sender until that thread
            // handles it.
            sender->answer = ::SendMessageW(sender->target, WM_APP + 3, 0, 0);
            return 0;
        }
    } sender = {window.m_hWnd, 0};
    HANDLE thread = ::CreateThread(nullptr, 0, &Sender::Run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // In a plain wait on the thread, each side would wait for the other: the worker for its
    // answer, this thread for the worker's end. Sent messages have to be handled during the wait.
    // The answer is read only after the thread has ended, so it needs no lock.
    EXPECT_EQ(MessageWait::Wait_Handling_Sent(thread, 10000), WAIT_OBJECT_0);
    ::CloseHandle(thread);
    EXPECT_EQ(sender.answer, 42);
    EXPECT_EQ(window.heard, 1);

    // Nothing signals this event, so the wait can end only by its 50 milliseconds running out.
    HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(MessageWait::Wait_Handling_Sent(never, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    ::CloseHandle(never);
    window.DestroyWindow();
}

TEST(ListControl, ListsShareAnImageListThatOutlivesThem)
{
    Parent_Window parent;
    CImageList images;
    // A list view destroys its image lists along with itself unless it has LVS_SHAREIMAGELISTS.
    // Neither list below is created with that style, yet the images must outlive both.
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
    images.Add(::LoadIconW(nullptr, IDI_INFORMATION));
    images.Add(::LoadIconW(nullptr, IDI_WARNING));
    {
        CListCtrl first, second;
        ASSERT_TRUE(first.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &parent.window, 1348));
        ASSERT_TRUE(second.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &parent.window, 1358));
        first.SetImageList(&images, LVSIL_SMALL);
        second.SetImageList(&images, LVSIL_SMALL);
        first.DestroyWindow();
        EXPECT_EQ(ImageList_GetImageCount(images), 2) << "the first list left it alone";
    }
    // The second list was not destroyed by hand; it went at the end of the block, and the two
    // images are still there.
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
}
