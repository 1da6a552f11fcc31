#pragma once
// An owner-drawn static that shows one frame of a horizontal PNG strip at a time. Named
// states pick a run of frames; the animation ticker asks for a repaint whenever a frame's
// time has passed, and every paint draws the next frame.
//
// The ticker thread and the window's thread share the state below under the image's own
// lock; the image joins the ticker when made and leaves it when destroyed, so the ticker
// never steps an image that is gone.

#include "AAnimation_State.h"
#include "AList.h"
#include "ATime.h"
#include "CStatic.h"
#include "IAction.h"
#include "SmartBitmap.h"

#include <mutex>

class AAnimated_Image : public CStatic, public IAction {
public:
    AAnimated_Image();
    ~AAnimated_Image() override;

    void Set_Owner(CWnd *owner, int control_id);
    bool Load_Image(UINT resource_id, int frame_count);
    void Set_Background(Gdiplus::ARGB colour);
    // AException 31 "Already Exist" for an id that is there
    void Add_State(int id, int first_frame, int last_frame, int frame_delay);
    // AException 31 "Not Exist" for an unknown id
    BOOL Set_State(int id);
    void Start();
    void Stop();
    void Copy_States(int control_id, AAnimated_Image &other);
    // a copy of the current state; false when there is none
    bool Get_Current_State(AAnimation_State &state);
    void Draw_Frame(HDC dc);

    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    bool Step(const ATime &now) override;

    int Get_Current_State_Id();
    int Get_State_Count();
    int Get_Frame_Width() const { return frame_width; }
    int Get_Frame_Height() const { return frame_height; }
    bool Is_Started() const { return started; }
    static HANDLE Get_Animate_Event();

    // read by the scan progress page
    int current_state_id = 0;

private:
    AAnimation_State *Find_State(int id);
    HWND Control_Window();

    std::recursive_mutex lock;
    SmartBitmap strip;
    int frame_count = 0;
    AList<AAnimation_State *> states;
    int frame_width = 0;
    int frame_height = 0;
    int frame_counter = 0;
    ATime last_step;
    CWnd *owner = nullptr;
    int control_id = 0;
    bool started = false;
    Gdiplus::ARGB background = 0xFF000000;
};
