// Animated images: their states, the frames their paints draw, the ticker's steps, and
// images that come and go while the ticker runs. Writes animated_image.png.
#include <gtest/gtest.h>

#include "AAnimated_Image.h"
#include "AException.h"
#include "AsActions_Manager.h"
#include "ControlHost.h"
#include "ImageTarget.h"
#include "resource.h"

#include <functional>
#include <memory>

namespace {
using TestMessages::Pump;

// the still frames 8 to 11 of the strip: a grey (not done), green (done), red (failed) and
// amber (done with findings) disc
const COLORREF Frame_Colour[] = {RGB(120, 120, 120), RGB(0, 150, 0), RGB(220, 40, 20), RGB(230, 170, 0)};

// Paints the image once into a fresh 16x16 target and names the frame by its centre pixel: green
// at (8, 8) gives 8 + 1 = 9. A centre colour outside the table, or an untouched target, gives -1.
// The call is itself a paint, so in a running state of several frames it also moves the image on.
int Frame_Drawn(AAnimated_Image &image)
{
    ImageTarget target(16, 16);
    image.Draw_Frame(target.Dc());
    COLORREF centre = target.Pixel(8, 8);
    for (int i = 0; i < 4; ++i)
        if (centre == Frame_Colour[i])
            return 8 + i;
    return -1;
}

// Turns a thrown AException into its code so that a test can compare it. A call that throws
// nothing gives 0 and leaves text as it was; exceptions of other types pass through and fail the
// test.
int Code_Of(const std::function<void()> &call, std::wstring *text = nullptr)
{
    try {
        call();
    } catch (const AException &error) {
        if (text)
            *text = error.text.c_str();
        return error.code;
    }
    return 0;
}

class AnimatedImage : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(200, 100, RGB(249, 249, 249));
    HWND Picture(UINT id, const RECT &rect) { return host.Child(L"STATIC", L"", SS_OWNERDRAW, rect, id); }
};
}

TEST_F(AnimatedImage, StatesAreUniqueAndMustExist)
{
    AAnimated_Image image;
    image.Add_State(1, 0, 7, 80);
    std::wstring text;
    // The frames differ from the first state's, so it is the repeated id alone that is refused.
    // The count below shows that the refused state was not added.
    EXPECT_EQ(Code_Of([&] { image.Add_State(1, 8, 8, 100); }, &text), 31);
    EXPECT_EQ(text, L"Already Exist");
    EXPECT_EQ(image.Get_State_Count(), 1);

    image.Set_State(1);
    EXPECT_EQ(Code_Of([&] { image.Set_State(9); }, &text), 31);
    EXPECT_EQ(text, L"Not Exist");
    EXPECT_EQ(image.Get_Current_State_Id(), 1) << "unchanged";
    EXPECT_EQ(image.Set_State(1), FALSE) << "no owner: nothing to redraw";

    AAnimated_Image unset;
    unset.Add_State(2, 8, 8, 100);
    // Start runs outside Code_Of because it must accept a missing state; the error is due only at
    // the paint.
    unset.Start();
    ImageTarget target(16, 16);
    EXPECT_EQ(Code_Of([&] { unset.Draw_Frame(target.Dc()); }), 31) << "started with no current state";
}

TEST_F(AnimatedImage, PaintsRunThroughTheFramesOfTheState)
{
    AAnimated_Image image;
    ASSERT_TRUE(image.Load_Image(IDB_SPINNER_STRIP, 12));
    EXPECT_EQ(image.Get_Frame_Width(), 16);
    EXPECT_EQ(image.Get_Frame_Height(), 16);
    image.Add_State(1, 8, 10, 80);
    image.Add_State(2, 11, 11, 100);
    image.Set_State(1);
    EXPECT_EQ(Frame_Drawn(image), -1) << "not started: nothing drawn";
    image.Start();
    std::vector<int> frames;
    // Five paints over a range of three frames reach the wrap: after 10 comes 8 again. No Step is
    // called here, so the paints themselves advance the frame.
    for (int i = 0; i < 5; ++i)
        frames.push_back(Frame_Drawn(image));
    EXPECT_EQ(frames, (std::vector<int>{8, 9, 10, 8, 9}));
    image.Set_State(2);
    EXPECT_EQ(Frame_Drawn(image), 11);
    EXPECT_EQ(Frame_Drawn(image), 11) << "a still state draws its frame every time";
    // State 1 was left after drawing 9, so a remembered position would give 10 here instead of 8.
    image.Set_State(1);
    EXPECT_EQ(Frame_Drawn(image), 8) << "a new state starts at its first frame";
}

TEST_F(AnimatedImage, StepsInvalidateOnlyARunningStateWhoseTimeHasCome)
{
    AAnimated_Image image;
    ASSERT_TRUE(image.SubclassWindow(Picture(365, CRect(10, 10, 26, 26))));
    image.Set_Owner(&host, 365);
    image.Load_Image(IDB_SPINNER_STRIP, 12);
    image.Add_State(1, 0, 7, 80);
    image.Add_State(2, 8, 8, 100);
    image.Set_Background(0xFFF9F9F9);
    image.Set_State(1);
    // The update region must be empty before the steps, or GetUpdateRect would report an earlier
    // repaint as one made by Step.
    Pump();

    // The steps get made-up times counted from this one, in units of 100 ns, so the test needs no
    // sleeping.
    ATime now;
    now.Now();
    EXPECT_FALSE(image.Step(now)) << "not started";
    image.Start();
    RECT update;
    EXPECT_TRUE(image.Step(now));
    EXPECT_FALSE(::GetUpdateRect(image.m_hWnd, &update, FALSE)) << "no frame's time has passed yet";
    // 50000000 units put this stamp 5 seconds back.
    ATime earlier(now.value - 50000000);
    EXPECT_TRUE(image.Step(earlier)) << "a stamp before the last step neither hangs nor freezes";
    EXPECT_FALSE(::GetUpdateRect(image.m_hWnd, &update, FALSE));
    // 200 ms is well past the 80 ms a frame of state 1 lasts.
    ATime later(now.value + 2000000);  // 200 ms
    EXPECT_TRUE(image.Step(later));
    EXPECT_TRUE(::GetUpdateRect(image.m_hWnd, &update, FALSE)) << "a frame is due";
    Pump();
    // At 80 ms a frame, an hour holds 45000 frames.
    ATime much_later(now.value + 36000000000LL);  // an hour on: one repaint, no long catch-up
    EXPECT_TRUE(image.Step(much_later));
    EXPECT_TRUE(::GetUpdateRect(image.m_hWnd, &update, FALSE));
    Pump();

    image.Set_State(2);
    Pump();
    // State 2 runs from frame 8 to 8, so even 10 seconds later there is nothing to change, and
    // Step returns FALSE although the image is started.
    EXPECT_FALSE(image.Step(ATime(much_later.value + 100000000))) << "a still picture needs no ticks";
    EXPECT_FALSE(::GetUpdateRect(image.m_hWnd, &update, FALSE));

    host.Refresh();
    ControlHost::Picture picture = host.Take();
    // The child sits at (10, 10) in the host, so (18, 18) is the centre of its 16x16 frame and
    // (11, 11) lies near the corner, outside the disc.
    EXPECT_EQ(picture.At(18, 18), Frame_Colour[0]) << "frame 8 drawn in place";
    EXPECT_EQ(picture.At(11, 11), RGB(249, 249, 249)) << "over the background colour";
    // A zero timeout only polls: the event must already be signalled.
    EXPECT_EQ(::WaitForSingleObject(AAnimated_Image::Get_Animate_Event(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(picture.Save(L"animated_image.png"));

    image.Stop();
    CRect place;
    image.GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 0);
    EXPECT_EQ(place.Height(), 0);
    image.Start();
    image.GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 0) << "Start gives no size back";
}

TEST_F(AnimatedImage, CopiedStatesAndStrip)
{
    auto model = std::make_unique<AAnimated_Image>();
    AAnimated_Image row;
    ASSERT_TRUE(row.SubclassWindow(Picture(366, CRect(40, 10, 56, 26))));
    model->Set_Owner(&host, 365);
    model->Load_Image(IDB_SPINNER_STRIP, 12);
    model->Add_State(1, 0, 7, 80);
    model->Add_State(3, 10, 10, 100);
    model->Set_State(3);
    // The row passes its own id, 366, while the model was set up with 365.
    row.Copy_States(366, *model);
    model.reset();  // the copy keeps a strip of its own
    EXPECT_EQ(row.Get_State_Count(), 2);
    EXPECT_EQ(row.Get_Current_State_Id(), 3);
    EXPECT_EQ(row.Get_Frame_Width(), 16);
    row.Start();
    EXPECT_EQ(Frame_Drawn(row), 10);
}

TEST_F(AnimatedImage, TheTickerNeverStepsAnImageThatIsGone)
{
    AsActions_Manager ticker;
    // Counts are compared with this starting value, not with zero, so images already joined
    // elsewhere do not matter.
    int before = ticker.Action_Count();
    {
        AAnimated_Image image;
        EXPECT_EQ(ticker.Action_Count(), before + 1) << "joined when made";
    }
    EXPECT_EQ(ticker.Action_Count(), before) << "left when destroyed";

    // images that animate and die while the ticker steps them
    DWORD end = ::GetTickCount() + 1500;
    int made = 0;
    while (::GetTickCount() < end) {
        // The vector lives for one round, so its 20 images are destroyed at the end of each pass,
        // while the ticker may be at work.
        std::vector<std::unique_ptr<AAnimated_Image>> images;
        for (int i = 0; i < 20; ++i) {
            auto image = std::make_unique<AAnimated_Image>();
            image->Set_Owner(&host, 999);
            // Frames of 1 ms fall due several times within the 5 ms sleep, which makes steps
            // likely to meet images being destroyed.
            image->Add_State(1, 0, 7, 1);
            image->Set_State(1);
            image->Start();
            images.push_back(std::move(image));
            ++made;
        }
        ::Sleep(5);
    }
    // Needs at least six rounds of 20, so a loop that hardly ran cannot pass as a success.
    EXPECT_GT(made, 100);
    EXPECT_EQ(ticker.Action_Count(), before);
    ticker.Stop();
    EXPECT_TRUE(ticker.Wait_Stopped(2000));
}
