#pragma once
// One state of an animated image: a run of frames of its strip and the time per frame.

class AAnimation_State {
public:
    AAnimation_State(int id, int first_frame, int last_frame, int frame_delay)
        : id(id), first_frame(first_frame), last_frame(last_frame), frame_delay(frame_delay)
    {
    }

    int id;
    int first_frame;
    int last_frame;  // equal to the first for a still picture
    int frame_delay;  // milliseconds
};
