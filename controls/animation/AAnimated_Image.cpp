/*
 * Keeps a strip, its states and a frame clock under one lock for the thread that steps and the
 * thread that paints. Step only compares times and invalidates the control; the frame itself
 * advances in Draw_Frame, reached through DrawItem, so a repaint for another reason also moves a
 * running state on. Set_State restarts both the counter and the clock. Before Start, the image
 * needs a current state that was added, since Draw_Frame throws for an unknown one.
 */
#include "AAnimated_Image.h"

#include "AException.h"
#include "AsActions_Manager.h"
#include "CWinApp.h"

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}

HANDLE AAnimated_Image::Get_Animate_Event()
{
    // Manual-reset and signalled from the start; nothing here resets it. Being named, it is shared
    // with any other code in the session that creates an event of that name.
    static HANDLE event = ::CreateEventW(nullptr, TRUE, TRUE, L"AnimateEvent");
    return event;
}

AAnimated_Image::AAnimated_Image() : states(16)
{
    last_step.Now();
    Get_Animate_Event();
    // Joining comes last because Step may run on the ticker's thread from here on.
    if (AsActions_Manager *ticker = AsActions_Manager::Get_Instance())
        ticker->Add_Action(this);
}

AAnimated_Image::~AAnimated_Image()
{
    // once this returns the ticker is not inside Step and never calls it again
    if (AsActions_Manager *ticker = AsActions_Manager::Get_Instance())
        ticker->Remove_Action(this);
    // The list holds owning pointers, and Step searches it, so they are deleted only after the
    // image has left the ticker.
    for (int i = 0; i < states.count; ++i)
        delete states.items[i];
}

void AAnimated_Image::Set_Owner(CWnd *new_owner, int new_control_id)
{
    Guard guard(lock);
    owner = new_owner;
    control_id = new_control_id;
}

bool AAnimated_Image::Load_Image(UINT resource_id, int new_frame_count)
{
    Guard guard(lock);
    bool loaded = strip.LoadFromResource(resource_id, L"PNG", AfxGetResourceHandle());
    frame_count = new_frame_count;
    // The division drops the remainder: 1000 pixels in 16 frames give 62 each, and the last 8
    // pixels belong to no frame. The sizes are set even when loading fails.
    frame_width = new_frame_count > 0 ? strip.GetWidth() / new_frame_count : 0;
    frame_height = strip.GetHeight();
    return loaded;
}

void AAnimated_Image::Set_Background(Gdiplus::ARGB colour)
{
    Guard guard(lock);
    background = colour;
}

// The caller holds the lock, because the pointer returned still belongs to the list.
AAnimation_State *AAnimated_Image::Find_State(int id)
{
    for (int i = 0; i < states.count; ++i) {
        if (states.items[i]->id == id)
            return states.items[i];
    }
    return nullptr;
}

void AAnimated_Image::Add_State(int id, int first_frame, int last_frame, int frame_delay)
{
    Guard guard(lock);
    if (Find_State(id))
        throw AException(AEXCEPTION_UNKNOWN_STATE, L"Already Exist");
    states.Append(new AAnimation_State(id, first_frame, last_frame, frame_delay));
}

// Looked up afresh on each call, under the caller's lock; a control id of 0 counts as none.
HWND AAnimated_Image::Control_Window()
{
    if (!owner || !owner->m_hWnd || !control_id)
        return nullptr;
    return ::GetDlgItem(owner->m_hWnd, control_id);
}

BOOL AAnimated_Image::Set_State(int id)
{
    HWND child;
    {
        Guard guard(lock);
        if (!Find_State(id))
            throw AException(AEXCEPTION_UNKNOWN_STATE, L"Not Exist");
        current_state_id = id;
        // A counter left from a longer run would overshoot: 5 kept on entering frames 10 to 12
        // would draw frame 15.
        frame_counter = 0;
        last_step.Now();
        child = Control_Window();
    }
    // FALSE does not undo the change: the new state stays current without a control to repaint.
    if (!child)
        return FALSE;
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, owner->m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
    // the control is a child of the owner: it repaints only when children are included.
    // The owner's thread paints it with its next paint, never inside this call: a call
    // from the ticker's thread would otherwise wait for the window's thread to paint
    return ::RedrawWindow(owner->m_hWnd, &rect, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void AAnimated_Image::Start()
{
    Guard guard(lock);
    started = true;
}

void AAnimated_Image::Stop()
{
    {
        // The lock is released before MoveWindow, which sends messages to the window's thread and
        // waits, while that thread may want the lock in Draw_Frame. Start does not give the
        // control its size back.
        Guard guard(lock);
        started = false;
    }
    if (IsWindow())
        MoveWindow(0, 0, 0, 0, true);
}

void AAnimated_Image::Copy_States(int new_control_id, AAnimated_Image &other)
{
    // Copying from itself would append to the list being walked, and the loop would not end.
    if (&other == this)
        return;
    int other_state;
    {
        Guard guard(lock);
        Guard other_guard(other.lock);
        owner = other.owner;
        frame_count = other.frame_count;
        frame_width = other.frame_width;
        frame_height = other.frame_height;
        frame_counter = other.frame_counter;
        last_step = other.last_step;
        strip.CopyFrom(other.strip);
        for (int i = 0; i < other.states.count; ++i) {
            const AAnimation_State *state = other.states.items[i];
            // Each image deletes its own states, so they are cloned. States already here stay in
            // front, and Find_State meets them first when an id occurs twice.
            states.Append(new AAnimation_State(*state));
        }
        control_id = new_control_id;
        other_state = other.current_state_id;
    }
    // This throws if the source's current state is unknown, after the rest has been copied. The
    // copy begins at the state's first frame, and whether it is started stays as it was.
    Set_State(other_state);
}

bool AAnimated_Image::Get_Current_State(AAnimation_State &state)
{
    Guard guard(lock);
    AAnimation_State *current = Find_State(current_state_id);
    if (!current)
        return false;
    state = *current;
    return true;
}

int AAnimated_Image::Get_Current_State_Id()
{
    Guard guard(lock);
    return current_state_id;
}

int AAnimated_Image::Get_State_Count()
{
    Guard guard(lock);
    return states.count;
}

void AAnimated_Image::Draw_Frame(HDC dc)
{
    Guard guard(lock);
    if (!started)
        return;
    AAnimation_State *state = Find_State(current_state_id);
    if (!state)
        throw AException(AEXCEPTION_UNKNOWN_STATE, L"Not Exist");
    int frame;
    if (state->first_frame == state->last_frame) {
        frame = state->first_frame;
    } else {
        // The last frame is included: for 3 to 5 the paints draw 3, 4, 5 and then 3 again, the
        // counter returning to 0 as 5 is drawn.
        frame = state->first_frame + frame_counter;
        if (frame >= state->last_frame)
            frame_counter = 0;
        else
            ++frame_counter;
    }
    strip.DrawScrolled(0, 0, frame * frame_width, dc, background);
}

void AAnimated_Image::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // The event is set even if the image is stopped and nothing was drawn, but not if Draw_Frame
    // throws.
    Draw_Frame(draw->hDC);
    ::SetEvent(Get_Animate_Event());
}

// True means the current state is a moving one, even if no frame was due yet.
bool AAnimated_Image::Step(const ATime &now)
{
    HWND child;
    bool invalidate = false;
    {
        Guard guard(lock);
        if (!started || !owner || !control_id)
            return false;
        AAnimation_State *state = Find_State(current_state_id);
        if (!state)
            return false;
        if (state->first_frame == state->last_frame)
            return false;
        child = Control_Window();
        // At least 1, as the delay is a divisor below. Time values count 100-nanosecond units,
        // hence 10000 to the millisecond.
        long long delay = state->frame_delay > 0 ? state->frame_delay : 1;
        long long passed = (now.value - last_step.value) / 10000;
        // a whole run of missed frames is one repaint; a time before the last step (a
        // stamp taken earlier on another thread) waits for the next
        if (passed > delay) {
            // Whole delays are added instead of taking the present time, so the pace does not
            // drift: with a delay of 40 and 130 passed, steps is 3, the clock moves 120 and 10
            // carry over.
            long long steps = (passed - 1) / delay;
            last_step.value += steps * delay * 10000;
            invalidate = true;
        }
    }
    if (invalidate && child)
        ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    return true;
}
