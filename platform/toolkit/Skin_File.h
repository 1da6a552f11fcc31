#pragma once
// A skin file, read and checked. It is a resource-only module (built from resources/skin),
// opened as data and never run. It holds:
//   - a resource of type "SKIN" named "SCHEME": UTF-8 text of "key = value" lines (a line
//     starting with '#' is a comment); every key of the colour and metric tables below must be there, colours as
//     #RRGGBB, metrics as whole numbers within their bounds;
//   - six BITMAP resources, 32 bits a pixel, alpha premultiplied, cut into a grid of equal
//     cells:
//       CAPTIONBAR     1 x 2   active, inactive caption bar; its ends (caption.left/right) keep
//                              their width, the middle stretches
//       WINDOWFRAME    1 x 2   active, inactive window outline; frame.edge pixels of each side
//                              are the border, the middle is unused
//       CAPTIONBUTTONS 4 x 4   columns normal, hover, pressed, inactive; rows close, minimise,
//                              maximise, restore
//       PUSHBUTTONS    1 x 5   normal, hover, pressed, disabled, default; button.edge pixels
//                              of each side keep their size
//       CHECKBOXES     4 x 3   columns normal, hover, pressed, disabled; rows clear, ticked,
//                              mixed; each cell check.size square
//       RADIOBUTTONS   4 x 2   as the check box; rows clear, chosen
//       SCROLLARROWS   4 x 4   columns normal, hover, pressed, disabled; rows up, down, left,
//                              right; each cell arrow.size square, scaled to the arrow's box
//                              (a scroll bar's arrows and a combo box's drop button)
// A file that lacks any part, or whose parts have other sizes, is refused as a whole.

#include <windows.h>

#include <memory>
#include <string>

class Skin_File {
public:
    enum Colour {
        BACKGROUND,
        TEXT,
        TEXT_DISABLED,
        CAPTION_TEXT,
        CAPTION_TEXT_INACTIVE,
        EDIT_BACKGROUND,
        EDIT_TEXT,
        EDIT_BORDER,
        EDIT_BORDER_FOCUS,
        GROUP_LINE,
        GROUP_TEXT,
        FOCUS,
        SELECTION_BACKGROUND,
        SELECTION_TEXT,
        SCROLLBAR,
        SCROLLBAR_THUMB,
        SCROLLBAR_THUMB_HOVER,
        SCROLLBAR_THUMB_PRESSED,
        TAB_BACKGROUND,
        TAB_HOVER,
        TAB_BORDER,
        PROGRESS_TRACK,
        PROGRESS_BAR,
        COLOUR_COUNT
    };
    enum Metric {
        FORMAT,
        CAPTION_LEFT,
        CAPTION_RIGHT,
        FRAME_EDGE,
        BUTTON_EDGE,
        CAPTION_BUTTON_WIDTH,
        CAPTION_BUTTON_HEIGHT,
        CHECK_SIZE,
        CAPTION_TEXT_LEFT,
        ARROW_SIZE,
        METRIC_COUNT
    };
    enum Image { CAPTION, FRAME, CAPTION_BUTTONS, PUSH_BUTTON, CHECK_BOX, RADIO_BUTTON, SCROLL_ARROWS, IMAGE_COUNT };
    enum Arrow { ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT };
    enum Caption_Button { BUTTON_CLOSE, BUTTON_MINIMISE, BUTTON_MAXIMISE, BUTTON_RESTORE };
    enum State { STATE_NORMAL, STATE_HOVER, STATE_PRESSED, STATE_DISABLED, STATE_DEFAULT };

    ~Skin_File();
    Skin_File(const Skin_File &) = delete;
    Skin_File &operator=(const Skin_File &) = delete;

    // the skin of the file, or null with the reason in error
    static std::shared_ptr<const Skin_File> Load(const std::wstring &path, std::wstring &error);

    COLORREF Colour_Of(Colour colour) const { return m_colours[colour]; }
    // a solid brush of the colour, owned by the skin
    HBRUSH Brush_Of(Colour colour) const { return m_brushes[colour]; }
    int Metric_Of(Metric metric) const { return m_metrics[metric]; }
    SIZE Cell_Size(Image image) const;

    // one cell drawn into target, scaled to it
    void Draw_Cell(HDC dc, Image image, int column, int row, const RECT &target) const;
    // one cell drawn at its own size in the middle of target; a smaller target gets it
    // scaled down whole, its sides in their proportion (a glyph is never drawn out)
    void Draw_Cell_At_Size(HDC dc, Image image, int column, int row, const RECT &target) const;
    // one cell drawn into target in nine pieces: the cell's edges (source, in pixels from each
    // side) go to the target's edges (edges, likewise), the middle stretches and is left out
    // when hollow
    void Draw_Sliced(HDC dc, Image image, int column, int row, const RECT &target, const RECT &source,
                     const RECT &edges, bool hollow = false) const;
    // the same with equal edges on both sides
    void Draw_Sliced(HDC dc, Image image, int column, int row, const RECT &target, int edge) const
    {
        const RECT same = {edge, edge, edge, edge};
        Draw_Sliced(dc, image, column, row, target, same, same);
    }

private:
    Skin_File();
    bool Read_Scheme(const std::string &text, std::wstring &error);
    bool Read_Image(HMODULE module, Image image, std::wstring &error);
    bool Check_Sizes(std::wstring &error) const;
    void Blend(HDC dc, HDC source, int x, int y, int width, int height, const RECT &target) const;

    COLORREF m_colours[COLOUR_COUNT] = {};
    HBRUSH m_brushes[COLOUR_COUNT] = {};
    int m_metrics[METRIC_COUNT] = {};
    HBITMAP m_images[IMAGE_COUNT] = {};
    // each image selected into a context of its own for the skin's life: a context made for
    // every draw cost more than the drawing
    HDC m_pictures[IMAGE_COUNT] = {};
    HGDIOBJ m_unselected[IMAGE_COUNT] = {};
    SIZE m_image_sizes[IMAGE_COUNT] = {};
};
