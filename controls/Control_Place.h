#pragma once
// Where a control of a dialog stands, in client pixels, and the moving of a whole table of
// them: the pages lay their controls out from such tables rather than from the templates.

#include <windows.h>
#include <cstddef>

struct Control_Place {
    int id, x, y, width, height;
};

// an id the dialog lacks is passed over; without repaint the dialog paints once afterwards
void Move_Controls(HWND dialog, const Control_Place *places, std::size_t count, bool repaint);

template <std::size_t N>
void Move_Controls(HWND dialog, const Control_Place (&places)[N], bool repaint)
{
    Move_Controls(dialog, places, N, repaint);
}

// the table's place of the control id, null when it has none
template <std::size_t N>
const Control_Place *Place_Of(const Control_Place (&places)[N], int id)
{
    for (const Control_Place &place : places)
        if (place.id == id)
            return &place;
    return nullptr;
}
