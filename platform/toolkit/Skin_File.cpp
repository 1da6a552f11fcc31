/*
 * Load opens a skin file as a data module, reads its text scheme into colours and metrics and its
 * bitmaps into memory, and hands out the result only when all of it has passed the checks. Each
 * bitmap is a grid of equal cells, kept selected in a device context of its own, from which the
 * Draw functions blend a cell onto a target, whole or cut in nine. The finished object is shared
 * as const, but drawing still uses its device contexts, so the Draw functions take one lock common
 * to all skins.
 */
#include "Skin_File.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

namespace {
// Ties a colour's place in m_colours to its key in the scheme.
struct Named_Colour {
    Skin_File::Colour colour;
    const char *key;
};
// Read_Scheme demands every key listed here, so adding one makes skin files that lack it fail to
// load. A colour left out of this table would not be read from the scheme at all.
const Named_Colour Colour_Keys[] = {
    {Skin_File::BACKGROUND, "colour.background"},
    {Skin_File::TEXT, "colour.text"},
    {Skin_File::TEXT_DISABLED, "colour.text.disabled"},
    {Skin_File::CAPTION_TEXT, "colour.caption.text"},
    {Skin_File::CAPTION_TEXT_INACTIVE, "colour.caption.text.inactive"},
    {Skin_File::EDIT_BACKGROUND, "colour.edit.background"},
    {Skin_File::EDIT_TEXT, "colour.edit.text"},
    {Skin_File::EDIT_BORDER, "colour.edit.border"},
    {Skin_File::EDIT_BORDER_FOCUS, "colour.edit.border.focus"},
    {Skin_File::GROUP_LINE, "colour.group.line"},
    {Skin_File::GROUP_TEXT, "colour.group.text"},
    {Skin_File::FOCUS, "colour.focus"},
    {Skin_File::SELECTION_BACKGROUND, "colour.selection.background"},
    {Skin_File::SELECTION_TEXT, "colour.selection.text"},
    {Skin_File::SCROLLBAR, "colour.scrollbar"},
    {Skin_File::SCROLLBAR_THUMB, "colour.scrollbar.thumb"},
    {Skin_File::SCROLLBAR_THUMB_HOVER, "colour.scrollbar.thumb.hover"},
    {Skin_File::SCROLLBAR_THUMB_PRESSED, "colour.scrollbar.thumb.pressed"},
    {Skin_File::TAB_BACKGROUND, "colour.tab.background"},
    {Skin_File::TAB_HOVER, "colour.tab.hover"},
    {Skin_File::TAB_BORDER, "colour.tab.border"},
    {Skin_File::PROGRESS_TRACK, "colour.progress.track"},
    {Skin_File::PROGRESS_BAR, "colour.progress.bar"},
};

// lowest and highest are themselves allowed; a number beyond them is refused just like a missing
// one.
struct Named_Metric {
    Skin_File::Metric metric;
    const char *key;
    int lowest, highest;
};
// These ranges limit each metric by itself; whether the metrics fit the pictures is tested later
// by Check_Sizes. FORMAT allows 1 alone, so a scheme that states another format is refused.
const Named_Metric Metric_Keys[] = {
    {Skin_File::FORMAT, "format", 1, 1},
    {Skin_File::CAPTION_LEFT, "metric.caption.left", 0, 64},
    {Skin_File::CAPTION_RIGHT, "metric.caption.right", 0, 64},
    {Skin_File::FRAME_EDGE, "metric.frame.edge", 1, 16},
    {Skin_File::BUTTON_EDGE, "metric.button.edge", 1, 16},
    {Skin_File::CAPTION_BUTTON_WIDTH, "metric.captionbutton.width", 8, 64},
    {Skin_File::CAPTION_BUTTON_HEIGHT, "metric.captionbutton.height", 8, 64},
    {Skin_File::CHECK_SIZE, "metric.check.size", 8, 32},
    {Skin_File::CAPTION_TEXT_LEFT, "metric.caption.text.left", 0, 32},
    {Skin_File::ARROW_SIZE, "metric.arrow.size", 8, 32},
};

// A picture's resource name and the grid of cells it is cut into.
struct Image_Part {
    const wchar_t *name;
    int columns, rows;
};
// Indexed by Skin_File::Image, so the order here must follow that enum. A picture of 64 by 48 in a
// grid of 4 columns and 3 rows has cells of 16 by 16.
const Image_Part Image_Parts[Skin_File::IMAGE_COUNT] = {
    {L"CAPTIONBAR", 1, 2},  {L"WINDOWFRAME", 1, 2}, {L"CAPTIONBUTTONS", 4, 4},
    {L"PUSHBUTTONS", 1, 5}, {L"CHECKBOXES", 4, 3},  {L"RADIOBUTTONS", 4, 2},
    {L"SCROLLARROWS", 4, 4},
};
// The greatest width and height in pixels. It holds one picture to 1024 * 1024 * 4 bytes, 4 MB,
// whatever its header claims.
const int Largest_Image = 1024;

// the skin's pictures may be drawn from several user-interface threads; a context is used by
// one thread at a time
std::mutex drawing;

// Widens byte by byte without a code page, so ASCII comes out as written. The results go into
// error messages only.
std::wstring Wide(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

std::string Trimmed(const std::string &text)
{
    // The carriage return is stripped too, because getline cuts at the line feed and leaves it at
    // the end of lines that have both.
    size_t first = text.find_first_not_of(" \t\r");
    // For blanks alone there is no first character, and substr would throw if it were given npos
    // as its start.
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes exactly a # and six hex digits in either case: "#1A2b3C" gives 26, 43 and 60. colour is
// written only on success.
bool Parse_Colour(const std::string &value, COLORREF &colour)
{
    if (value.size() != 7 || value[0] != '#')
        return false;
    unsigned parts[3];
    for (int part = 0; part < 3; ++part) {
        unsigned number = 0;
        for (int digit = 0; digit < 2; ++digit) {
            // The digits of part 0 stand at 1 and 2, those of part 1 at 3 and 4, those of part 2
            // at 5 and 6, all within the 7 characters checked above.
            char c = value[1 + part * 2 + digit];
            int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                : -1;
            if (nibble < 0)
                return false;
            number = number * 16 + static_cast<unsigned>(nibble);
        }
        parts[part] = number;
    }
    colour = RGB(parts[0], parts[1], parts[2]);
    return true;
}

// Only digits pass, so a sign, a blank or a fraction is refused. Six digits at most keep the value
// to 999999, far from overflowing an int. After a failure number may hold part of a value and must
// not be used.
bool Parse_Number(const std::string &value, int &number)
{
    if (value.empty() || value.size() > 6)
        return false;
    number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

// the resource's bytes, or null when the module lacks it
const BYTE *Resource_Bytes(HMODULE module, const wchar_t *name, const wchar_t *type, DWORD &size)
{
    // The pointer leads into the module's own mapping: nothing has to be freed, but it is valid
    // only until Load calls FreeLibrary.
    HRSRC found = ::FindResourceW(module, name, type);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    size = found ? ::SizeofResource(module, found) : 0;
    return loaded ? static_cast<const BYTE *>(::LockResource(loaded)) : nullptr;
}
}

Skin_File::Skin_File() = default;

Skin_File::~Skin_File()
{
    // A bitmap cannot be deleted while it is selected into a device context, so each context gets
    // its first bitmap back and is deleted before the images are. Null members, as a load that
    // stopped half way leaves them, are skipped.
    for (int image = 0; image < IMAGE_COUNT; ++image)
        if (m_pictures[image]) {
            ::SelectObject(m_pictures[image], m_unselected[image]);
            ::DeleteDC(m_pictures[image]);
        }
    for (HBRUSH brush : m_brushes)
        if (brush)
            ::DeleteObject(brush);
    for (HBITMAP image : m_images)
        if (image)
            ::DeleteObject(image);
}

// Returns null with the reason in error. A reason given by one of the reading steps is wrapped in
// a message that names the path.
std::shared_ptr<const Skin_File> Skin_File::Load(const std::wstring &path, std::wstring &error)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A folder has attributes as well, so it is ruled out here and gets the plain message instead
    // of a loader error.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = L"no skin file at " + path;
        return nullptr;
    }
    // data only: no code of the file runs, no import is resolved
    HMODULE module =
        ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        error = L"the skin file " + path + L" cannot be read (error " + std::to_wstring(::GetLastError()) + L")";
        return nullptr;
    }
    // Held by the shared pointer from the start, so that on a failure below the destructor
    // releases whatever has been read so far.
    std::shared_ptr<Skin_File> skin(new Skin_File);
    bool read = false;
    DWORD size = 0;
    const BYTE *scheme = Resource_Bytes(module, L"SCHEME", L"SKIN", size);
    if (!scheme)
        error = L"the skin file has no scheme";
    else if (skin->Read_Scheme(std::string(reinterpret_cast<const char *>(scheme), size), error)) {
        read = true;
        // The loop ends at the first picture that fails, so error keeps the reason for that one.
        for (int image = 0; image < IMAGE_COUNT && read; ++image)
            read = skin->Read_Image(module, static_cast<Image>(image), error);
        // Runs last, because it compares the metrics with the sizes of the pictures and needs both
        // complete.
        read = read && skin->Check_Sizes(error);
    }
    ::FreeLibrary(module);
    // The scheme has been parsed and the pixels copied by now, so the skin no longer depends on
    // the module.
    if (!read) {
        error = L"the skin file " + path + L" is damaged: " + error;
        return nullptr;
    }
    // Made only for a skin that passed, from colours known to be complete. The destructor deletes
    // the brushes, so code that paints with them must not.
    for (int colour = 0; colour < COLOUR_COUNT; ++colour)
        skin->m_brushes[colour] = ::CreateSolidBrush(skin->m_colours[colour]);
    return skin;
}

// Gathers the lines in a map first and then looks up each key it needs. So the order of the lines
// does not matter, a later line replaces an earlier one with the same key, and unknown keys are
// ignored.
bool Skin_File::Read_Scheme(const std::string &text, std::wstring &error)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        // A # opens a comment only at the start of a line; the colour values, which begin with one
        // too, stand after the equals sign and are kept.
        if (line.empty() || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = L"the scheme line \"" + Wide(line) + L"\" has no value";
            return false;
        }
        // Blanks around the equals sign do not count: "metric.check.size = 13" gives the key
        // "metric.check.size" and the value "13".
        values[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    }
    for (const Named_Colour &named : Colour_Keys) {
        auto found = values.find(named.key);
        // A missing key and a malformed colour get the same message. Colours read before the
        // failure stay in m_colours, which does no harm since Load then drops the whole object.
        if (found == values.end() || !Parse_Colour(found->second, m_colours[named.colour])) {
            error = L"the scheme lacks a colour " + Wide(named.key);
            return false;
        }
    }
    for (const Named_Metric &named : Metric_Keys) {
        auto found = values.find(named.key);
        int number = 0;
        // A missing key, a value that is not a number and one out of range all end here: for
        // metric.caption.left 64 is taken and 65 refused.
        if (found == values.end() || !Parse_Number(found->second, number) || number < named.lowest ||
            number > named.highest) {
            error = L"the scheme lacks a sound " + Wide(named.key);
            return false;
        }
        m_metrics[named.metric] = number;
    }
    return true;
}

// Copies one picture out of the module into a bitmap that this object owns.
bool Skin_File::Read_Image(HMODULE module, Image image, std::wstring &error)
{
    const Image_Part &part = Image_Parts[image];
    DWORD size = 0;
    // Type 2 is RT_BITMAP, whose data begins at the info header, without the file header that a
    // .bmp file puts before it.
    const BYTE *bytes = Resource_Bytes(module, part.name, MAKEINTRESOURCEW(2), size);
    if (!bytes || size < sizeof(BITMAPINFOHEADER)) {
        error = std::wstring(L"the image ") + part.name + L" is missing";
        return false;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof(header));
    // A negative height marks rows stored from the top down. The checks need its size without the
    // sign, while the header given to CreateDIBSection keeps the sign, so the picture stays the
    // right way up.
    const LONG width = header.biWidth, height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // The copy below relies on these tests. The sum is done in 64 bits so that it cannot wrap: a
    // picture of 64 by 32 with a header of 40 bytes needs 40 + 8192 = 8232 bytes. The header may
    // be longer than BITMAPINFOHEADER, as later kinds are, but must lie within the resource.
    if (header.biSize < sizeof(header) || header.biSize > size || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biPlanes != 1 || width <= 0 || height <= 0 ||
        width > Largest_Image || height > Largest_Image || header.biClrUsed != 0 ||
        static_cast<ULONGLONG>(size) < header.biSize + static_cast<ULONGLONG>(width) * height * 4) {
        error = std::wstring(L"the image ") + part.name + L" is not a 32-bit picture of a sane size";
        return false;
    }
    // With a remainder Cell_Size would round down, and the cells would be read from shifted
    // places.
    if (width % part.columns || height % part.rows) {
        error = std::wstring(L"the image ") + part.name + L" does not divide into its cells";
        return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader = header;
    // The file's header may be of a longer kind, but only its first part was copied, so the size
    // is set to what info really holds.
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    void *bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        error = std::wstring(L"the image ") + part.name + L" cannot be made";
        return false;
    }
    // Rows of 32-bit pixels need no padding, so the pixels are one block of width * height * 4
    // bytes. They follow the header directly, as there is no colour table.
    std::memcpy(bits, bytes + header.biSize, static_cast<size_t>(width) * height * 4);
    // Stored before the next step can fail, so that the destructor deletes the bitmap in that case
    // too.
    m_images[image] = bitmap;
    m_image_sizes[image] = SIZE{width, height};
    m_pictures[image] = ::CreateCompatibleDC(nullptr);
    if (!m_pictures[image]) {
        error = std::wstring(L"the image ") + part.name + L" cannot be made";
        return false;
    }
    // The picture stays selected for the life of the skin; the bitmap it displaces is kept for the
    // destructor to put back.
    m_unselected[image] = ::SelectObject(m_pictures[image], bitmap);
    return true;
}

// The divisions leave no remainder, as Read_Image has refused pictures that would.
SIZE Skin_File::Cell_Size(Image image) const
{
    const Image_Part &part = Image_Parts[image];
    return SIZE{m_image_sizes[image].cx / part.columns, m_image_sizes[image].cy / part.rows};
}

bool Skin_File::Check_Sizes(std::wstring &error) const
{
    const SIZE caption = Cell_Size(CAPTION), frame = Cell_Size(FRAME), buttons = Cell_Size(CAPTION_BUTTONS),
               push = Cell_Size(PUSH_BUTTON), check = Cell_Size(CHECK_BOX), radio = Cell_Size(RADIO_BUTTON),
               arrow = Cell_Size(SCROLL_ARROWS);
    // Equal widths are refused as well, because a sliced picture needs at least one pixel between
    // its edges to stretch: a button edge of 5 asks for a cell of 11 or more each way.
    if (m_metrics[CAPTION_LEFT] + m_metrics[CAPTION_RIGHT] >= caption.cx)
        error = L"the caption's ends are wider than the caption";
    else if (2 * m_metrics[FRAME_EDGE] >= std::min(frame.cx, frame.cy))
        error = L"the frame's edges are wider than the frame";
    else if (2 * m_metrics[BUTTON_EDGE] >= std::min(push.cx, push.cy))
        error = L"the button's edges are wider than the button";
    else if (buttons.cx != m_metrics[CAPTION_BUTTON_WIDTH] || buttons.cy != m_metrics[CAPTION_BUTTON_HEIGHT])
        error = L"the caption buttons are not of their stated size";
    else if (check.cx != m_metrics[CHECK_SIZE] || check.cy != m_metrics[CHECK_SIZE] || radio.cx != check.cx ||
             radio.cy != check.cy)
        error = L"the check and radio boxes are not of their stated size";
    else if (arrow.cx != m_metrics[ARROW_SIZE] || arrow.cy != m_metrics[ARROW_SIZE])
        error = L"the scroll arrows are not of their stated size";
    else
        return true;
    return false;
}

// The caller must hold the drawing lock. It is not taken here, since a thread may not lock a
// std::mutex it already holds.
void Skin_File::Blend(HDC dc, HDC source, int x, int y, int width, int height, const RECT &target) const
{
    // Empty pieces are normal in Draw_Sliced, from an edge of 0 or a small target, and are passed
    // over instead of being given to AlphaBlend.
    if (width <= 0 || height <= 0 || target.right <= target.left || target.bottom <= target.top)
        return;
    // AC_SRC_ALPHA uses each pixel's own alpha and expects the colours to be multiplied by it
    // already; 255 adds no further fading.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source, x, y,
                 width, height, blend);
}

// Stretches the cell over the whole target, whatever its proportions. column and row are not
// checked against the grid: with cells of 16 by 16, column 2 and row 1 are read from 32, 16.
void Skin_File::Draw_Cell(HDC dc, Image image, int column, int row, const RECT &target) const
{
    const SIZE cell = Cell_Size(image);
    std::lock_guard<std::mutex> hold(drawing);
    Blend(dc, m_pictures[image], column * cell.cx, row * cell.cy, cell.cx, cell.cy, target);
}

// Shows the cell at its own size in the middle of the target and shrinks it in proportion when
// there is too little room; it does not enlarge it.
void Skin_File::Draw_Cell_At_Size(HDC dc, Image image, int column, int row, const RECT &target) const
{
    const SIZE cell = Cell_Size(image);
    const int width = target.right - target.left, height = target.bottom - target.top;
    if (cell.cx <= 0 || cell.cy <= 0 || width <= 0 || height <= 0)
        return;
    int shown_width = cell.cx, shown_height = cell.cy;
    // Multiplying crosswise compares the two proportions without fractions. A cell of 16 by 16 in
    // a target of 10 by 20 gives 160 against 320, so the width decides: it is shown at 10 by 10, 5
    // below the top.
    if (shown_width > width || shown_height > height) {
        // the side that is shorter in proportion decides
        if (static_cast<long long>(width) * cell.cy <= static_cast<long long>(height) * cell.cx) {
            shown_width = width;
            // At least 1, so that a long thin cell does not round away to nothing.
            shown_height = std::max(1, static_cast<int>(static_cast<long long>(cell.cy) * width / cell.cx));
        } else {
            shown_height = height;
            shown_width = std::max(1, static_cast<int>(static_cast<long long>(cell.cx) * height / cell.cy));
        }
    }
    const int left = target.left + (width - shown_width) / 2, top = target.top + (height - shown_height) / 2;
    const RECT place = {left, top, left + shown_width, top + shown_height};
    std::lock_guard<std::mutex> hold(drawing);
    Blend(dc, m_pictures[image], column * cell.cx, row * cell.cy, cell.cx, cell.cy, place);
}

void Skin_File::Draw_Sliced(HDC dc, Image image, int column, int row, const RECT &target, const RECT &source,
                            const RECT &edges, bool hollow) const
{
    // source holds the edge widths within the cell and edges those on the target, so an edge may
    // be drawn wider or narrower than it is in the picture.
    const SIZE cell = Cell_Size(image);
    const int x0 = column * cell.cx, y0 = row * cell.cy;
    // a target smaller than its edges shares itself between them
    const int width = target.right - target.left, height = target.bottom - target.top;
    int left = edges.left, right = edges.right, top = edges.top, bottom = edges.bottom;
    // Edges of 8 and 8 on a target 11 wide become 5 and 6. The middle column is then empty and
    // Blend skips it; the cuts in the picture stay as they are, so the corners are squeezed rather
    // than cropped.
    if (left + right > width) {
        left = width / 2;
        right = width - left;
    }
    if (top + bottom > height) {
        top = height / 2;
        bottom = height - top;
    }
    // The lines at which the picture is cut: a cell 20 wide in column 1 with edges of 4 is cut at
    // 20, 24, 36 and 40.
    const int sx[4] = {x0, x0 + static_cast<int>(source.left), x0 + cell.cx - static_cast<int>(source.right),
                       x0 + cell.cx};
    const int sy[4] = {y0, y0 + static_cast<int>(source.top), y0 + cell.cy - static_cast<int>(source.bottom),
                       y0 + cell.cy};
    // The matching lines on the target. Piece c runs from entry c to entry c + 1 in both arrays,
    // so the two must keep the same order.
    const int dx[4] = {static_cast<int>(target.left), static_cast<int>(target.left) + left,
                       static_cast<int>(target.right) - right, static_cast<int>(target.right)};
    const int dy[4] = {static_cast<int>(target.top), static_cast<int>(target.top) + top,
                       static_cast<int>(target.bottom) - bottom, static_cast<int>(target.bottom)};
    // Held across all the pieces, as they are read from the same device context.
    std::lock_guard<std::mutex> hold(drawing);
    HDC picture = m_pictures[image];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // A hollow picture leaves out its middle piece, so what is already drawn there stays.
            if (hollow && r == 1 && c == 1)
                continue;
            RECT piece = {dx[c], dy[r], dx[c + 1], dy[r + 1]};
            Blend(dc, picture, sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r], piece);
        }
}
