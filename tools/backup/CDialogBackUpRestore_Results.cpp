// What a running backup or restore shows as it goes and once it ends: its progress, the
// hives' marks, the result in its place and the words the job ends with.

#include "CDialogBackUpRestore.h"

#include "CDialogBackUpRestore_Shared.h"
#include <algorithm>
#include "AException.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Error_Text.h"
#include "Job_End_Text.h"
#include "Registry_Without_Links.h"
#include "backup_ids.h"

namespace {
// where a refusal's lines go: the result frame, less its picture
const RECT Refusal_Rect = {185, 234, 675, 302};
}

void CDialogBackUpRestore::Set_Progress(int percent)
{
    if (!Is_Own_Job())
        return;
    progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(percent));
}

void CDialogBackUpRestore::Set_Animation_State(int hive_bit, int engine_state)
{
    if (!Is_Own_Job())
        return;
    int image_state = Backup_Page_Rules::Image_State_Of(engine_state);
    if (image_state < 0)
        throw AException(AEXCEPTION_UNKNOWN_STATE, L"CDialogBackUpRestore::Set_Animation_State: unknown state");
    int index = Backup_Page_Rules::Hive_Index_Of(hive_bit);
    if (index >= 0) {
        hive_states[index] = engine_state;
        hive_images[index].Set_State(image_state);
    }
}

void CDialogBackUpRestore::Place_Result(bool success)
{
    CWnd *label = GetDlgItem(IDC_BR_RESULT);
    if (!label)
        return;
    const Control_Place *success_place = Place_Of(Places, IDC_BR_RESULT);
    if (success && !success_place)
        return;
    // a refusal says why and what to do: the lines it needs, in the result frame without the
    // picture, centred on the one line of a success; a success beside its picture, on more
    // lines when it tells more
    const int left = success ? success_place->x : Refusal_Rect.left;
    const int width = success ? success_place->width : Refusal_Rect.right - Refusal_Rect.left;
    RECT needed = {0, 0, width, 0};
    const CString text = label->GetWindowText();
    // measured in the label's own font: the one it draws now may be shrunk to its old place
    HDC dc = ::GetDC(label->m_hWnd);
    HFONT own = ::CreateFontIndirectW(&result_label.Get_Log_Font());
    HGDIOBJ old = ::SelectObject(dc, own);
    ::DrawTextW(dc, text.GetString(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::DeleteObject(own);
    ::ReleaseDC(label->m_hWnd, dc);
    if (success && needed.bottom <= success_place->height) {
        label->MoveWindow(success_place->x, success_place->y, success_place->width, success_place->height);
        return;
    }
    const int most = Refusal_Rect.bottom - Refusal_Rect.top;
    const int height = std::min<int>(std::max<int>(needed.bottom + 2, 20), most);
    const int top = std::max<int>(Refusal_Rect.top, 278 - height / 2);
    label->MoveWindow(left, top, width, height);
}

void CDialogBackUpRestore::Tell_Exit_After_Job(const std::wstring &text)
{
    if (view != VIEW_BACKUP_RUNNING && view != VIEW_RESTORE_RUNNING)
        return;
    if (text.empty()) {
        Show({IDC_BR_RESULT}, false);
        return;
    }
    // the line above the progress bar, which the running views leave free
    result_label.SetTextColor(Success_Colour);
    SetDlgItemText(IDC_BR_RESULT, text.c_str());
    if (CWnd *label = GetDlgItem(IDC_BR_RESULT))
        label->MoveWindow(176, 252, 498, 20);
    Show({IDC_BR_RESULT_PICTURE}, false);
    Show({IDC_BR_RESULT}, true);
    Invalidate();
}

void CDialogBackUpRestore::Show_Result(const std::wstring &text, bool success)
{
    view = VIEW_RESULT;
    Move_Hives(185, 210, 66, 162);
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS}, true);
    Enable({IDC_BR_CANCEL}, false);
    Show({IDC_BR_CANCEL}, false);
    result_label.SetTextColor(success ? Success_Colour : Failure_Colour);
    SetDlgItemText(IDC_BR_RESULT, text.c_str());
    Place_Result(success);
    Show({IDC_BR_RESULT}, true);
    Show({IDC_BR_RESULT_PICTURE}, success);
    Show({IDC_BR_BACKUP_LIST, IDC_BR_EXPLANATION, IDC_BR_TEXT_RESTORING, IDC_BR_PROGRESS}, false);
    Invalidate();
}

void CDialogBackUpRestore::Show_Job_Result(bool backup, LPARAM outcome)
{
    if (!Is_Own_Job())
        return;
    ended_job = backup ? ENGINE_OP_BACKUP : ENGINE_OP_RESTORE;
    ended_outcome = Job_Outcome(outcome);
    Show_Result(End_Text(ended_job, outcome, false), ended_outcome != JOB_OUTCOME_WARNINGS);
}

void CDialogBackUpRestore::On_Job_Aborted(int job, LPARAM outcome)
{
    if ((job != ENGINE_OP_BACKUP && job != ENGINE_OP_RESTORE) || !Is_Own_Job())
        return;
    ended_job = job;
    ended_outcome = Job_Outcome(outcome);
    // a stop of the page's own Cancel: its worker brings the next view
    if (ended_outcome == JOB_OUTCOME_STOPPED && cancelling)
        return;
    const std::wstring text = End_Text(job, outcome, true);
    // nothing of an ended backup is kept: no hive keeps the mark of one done
    if (job == ENGINE_OP_BACKUP)
        for (AAnimated_Image &image : hive_images)
            if (image.m_hWnd && image.Get_Current_State_Id() != Backup_Page_Rules::HIVE_IMAGE_FAILED)
                image.Set_State(Backup_Page_Rules::HIVE_IMAGE_IDLE);
    Show_Result(text, false);
    Post_Main(Enable_Navigation);
}

std::wstring CDialogBackUpRestore::End_Text(int job, LPARAM end, bool aborted) const
{
    const Job_End_Text::Words words = Job_End_Text::Of_Backup_Page(job, end, aborted);
    const std::wstring text = Text(words.text);
    const std::wstring left_out = std::to_wstring(engine ? engine->Get_Restore_Left_Out() : 0);
    switch (words.addition) {
    case Job_End_Text::Addition::Folder_Advice:
        return text + L" " + AsLanguage_Manager::Filled(Text(words.added_text), {path.c_str(), Text(IDC_BR_BROWSE)});
    case Job_End_Text::Addition::File_In_Use: {
        // the file's name and the system's own words for what stopped it
        std::wstring file = engine ? engine->Get_File_In_Use().c_str() : L"";
        const size_t slash = file.find_last_of(L'\\');
        if (slash != std::wstring::npos)
            file = file.substr(slash + 1);
        return AsLanguage_Manager::Filled(text, {file, Error_Text::Of(engine ? engine->Get_File_In_Use_Error() : 0)});
    }
    case Job_End_Text::Addition::Hive_Failures:
        return text + Hive_Failure_Lines();
    case Job_End_Text::Addition::Record_Error: {
        const LONG error = engine ? engine->Get_Restore_Record_Error() : ERROR_SUCCESS;
        return AsLanguage_Manager::Filled(text, {error == static_cast<LONG>(Registry_Without_Links::LINK_MET)
                                                     ? std::wstring(Text(words.added_text))
                                                     : Error_Text::Of(error)});
    }
    case Job_End_Text::Addition::Left_Out:
        return AsLanguage_Manager::Filled(text, {left_out});
    case Job_End_Text::Addition::Also_Left_Out:
        if (!engine || engine->Get_Restore_Left_Out() == 0)
            return text;
        return text + L" " + AsLanguage_Manager::Filled(Text(words.added_text), {left_out});
    case Job_End_Text::Addition::Closed_Keys: {
        // what the system keeps even from an administrator is in the backup by name alone
        const int closed = engine ? engine->Get_Backup_Closed_Keys() : 0;
        if (closed <= 0)
            return text;
        return text + L"\n" + AsLanguage_Manager::Filled(Text(words.added_text), {std::to_wstring(closed)});
    }
    case Job_End_Text::Addition::None:
        break;
    }
    return text;
}

std::wstring CDialogBackUpRestore::Hive_Failure_Lines() const
{
    // one line for each reason, naming the hives that failed for it
    std::wstring text;
    for (const Job_End_Text::Failure_Line &reason : Job_End_Text::Hive_Failure_Lines()) {
        std::wstring hives;
        for (const Hive_Table::Row &hive : Hive_Table::Hives()) {
            if (engine && engine->Get_Hive_Failure(hive.bit) == reason.failure)
                hives += (hives.empty() ? L"" : L", ") + Hive_Table::Name(hive);
        }
        if (!hives.empty())
            text += L"\n" + AsLanguage_Manager::Filled(Text(reason.text), {hives});
    }
    return text;
}
