// Every text of every page, view and dialog fits its control in every language the program
// shows: each caption is measured with DrawText in the font and wrapping its control draws
// it with, against the part of the control's client area its parent leaves in view, and is
// drawn so, off screen, to see that none of its ink falls outside that part. The dialogs are
// measured as the program shows them, in its skin; the texts the wait box paints itself are
// measured against the rectangles it paints them in.

#include "CBugReportDialog.h"
#include "CDownloadUpdate.h"
#include "App_Manager_Texts.h"
#include "AsFonts_Manager.h"
#include "CLabel.h"
#include "CPromtUpdate.h"
#include "CWaitDialog.h"
#include "CAddExtention.h"
#include "CMessageBox.h"
#include "CXTPSkinManager.h"
#include "ControlHost.h"
#include "DialogViewScanDetails.h"
#include "GdiplusFont.h"
#include "ImageTarget.h"
#include "Main_Window_Fixture.h"
#include "ModalWatch.h"
#include "Planted_Registry.h"
#include "PngButton.h"
#include "Bug_Report_Content.h"
#include "Skin_File.h"
#include "Skin_Frame.h"
#include "TestSkin.h"
#include "Scan_Categories.h"
#include "filecleaner_ids.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <set>
#include <sstream>

namespace {

std::string Narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\r')
            out += "\\r";
        else if (c == L'\n')
            out += "\\n";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else {
            char utf8[8] = {};
            int length = ::WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof(utf8), nullptr, nullptr);
            out.append(utf8, static_cast<size_t>(std::max(0, length)));
        }
    }
    return out;
}

std::wstring Text_Of(HWND control)
{
    int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// how a control draws its text: the font, the format and the box it may fill
struct Text_Face {
    HGDIOBJ font = nullptr;
    UINT format = 0;
    RECT box = {};
    // the format applies line by line (a label that paints fixed lines)
    bool by_line = false;
    int line_height = 0;
};

// owns the fonts the faces of one measurement need
struct Face_Fonts {
    std::vector<std::unique_ptr<CFont>> fonts;
    HGDIOBJ Make(const LOGFONTW &log)
    {
        fonts.emplace_back(new CFont);
        fonts.back()->CreateFontIndirect(&log);
        return fonts.back()->m_hObject;
    }
    CFont &Holder()
    {
        fonts.emplace_back(new CFont);
        return *fonts.back();
    }
};

HGDIOBJ Font_Of(HWND control)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0));
    return font ? font : ::GetStockObject(SYSTEM_FONT);
}

// the format a static control draws its text with
UINT Static_Format(DWORD style, DWORD extended_style)
{
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_SIMPLE)
        return format | DT_SINGLELINE;
    format |= DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER;
    else if (type == SS_RIGHT || (extended_style & WS_EX_RIGHT))
        format |= DT_RIGHT;
    if (style & SS_EDITCONTROL)
        format |= DT_EDITCONTROL;
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER;
    if ((style & (SS_CENTERIMAGE | SS_ELLIPSISMASK)) || type == SS_LEFTNOWORDWRAP)
        return format | DT_SINGLELINE;
    return format | DT_WORDBREAK;
}

// false for a control that shows no text of its own
bool Face_Of(HWND control, HDC dc, Face_Fonts &fonts, Text_Face &face)
{
    wchar_t class_name[64] = {};
    ::GetClassNameW(control, class_name, 64);
    std::wstring kind = class_name;
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    RECT client;
    ::GetClientRect(control, &client);
    face.box = client;
    CWnd *object = CWnd::FromHandlePermanent(control);

    if (auto *button = dynamic_cast<PngButton *>(object)) {
        CDC *context = CDC::FromHandle(dc);
        PngButton::Caption_Face caption = button->Fitted_Caption(context, button->Caption_Area(client), fonts.Holder());
        face.font = caption.font;
        face.format = caption.format;
        face.box = caption.box;
        return true;
    }
    if (auto *label = dynamic_cast<CLabel *>(object)) {
        if (label->Get_Log_Font().lfEscapement != 0)
            return false;
        std::wstring text = Text_Of(control);
        switch (label->Get_Paint_Mode()) {
        case 0:
            face.font = fonts.Make(label->Get_Log_Font());
            face.format = CLabel::Text_Format(style, text.c_str());
            if (!(face.format & DT_WORDBREAK))
                face.format |= DT_SINGLELINE;
            return true;
        case 1:
            face.font = AsFonts_Manager::Get_Instance()->Control_Font;
            face.format = DT_SINGLELINE | DT_NOPREFIX;
            return true;
        case 2:
            // each line in the format the label draws it with, its rows a line height apart
            face.font = fonts.Make(label->Get_Log_Font());
            face.format = 0;
            face.by_line = true;
            face.line_height = label->Get_Line_Height();
            return true;
        default:
            return false;
        }
    }
    face.font = Font_Of(control);
    if (kind == L"Static") {
        // a path (the user's own folder) shows both its ends however long it is
        if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS)
            return false;
        DWORD type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP &&
            type != SS_OWNERDRAW)
            return false;
        face.format = Static_Format(style, static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_EXSTYLE)));
        return true;
    }
    // a control of a skinned dialog is drawn by the skin, which leaves its text other room
    const Skin_File *skin = Skin_Frame::Skin_Of(::GetParent(control));
    if (kind == L"Button") {
        DWORD type = style & BS_TYPEMASK;
        if (style & (BS_BITMAP | BS_ICON))
            return false;
        face.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            // the raised edge and the focus frame
            ::InflateRect(&face.box, -3, -3);
            return true;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            // the box and the gap before the text
            int room = ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
            if (skin) {
                TEXTMETRICW metrics = {};
                HGDIOBJ old = ::SelectObject(dc, face.font);
                ::GetTextMetricsW(dc, &metrics);
                ::SelectObject(dc, old);
                room = skin->Metric_Of(Skin_File::CHECK_SIZE) + std::max(4, static_cast<int>(metrics.tmAveCharWidth) / 2);
            }
            if (style & BS_LEFTTEXT)
                face.box.right -= room;
            else
                face.box.left += room;
            return true;
        }
        case BS_GROUPBOX:
            if (skin) {
                face.box.left += 9;
                face.box.right -= 7;
            } else {
                ::InflateRect(&face.box, -8, 0);
            }
            return true;
        case BS_OWNERDRAW:
            return true;
        default:
            return false;
        }
    }
    return false;
}

struct Cut {
    std::string where;
    int id;
    std::wstring text;
    SIZE needed, given;
    // where the drawn text's ink goes past the part in view, when that is what cuts it
    std::string ink;
};

// Draws text as face says into a bitmap with room around the control's client area and
// says where ink falls outside visible (client coordinates). The glyphs Wine draws for a
// substituted face can reach several pixels past the width DrawText measures, so a line
// measured as fitting may still be clipped at the control's edge.
std::string Ink_Outside(const Text_Face &face, const std::wstring &text, const RECT &client, const RECT &visible)
{
    const int margin = 16;
    int width = client.right - client.left + 2 * margin;
    int height = client.bottom - client.top + 2 * margin;
    ImageTarget picture(width, height);
    HDC dc = picture.Dc();
    HGDIOBJ old_font = ::SelectObject(dc, face.font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetViewportOrgEx(dc, margin - client.left, margin - client.top, nullptr);
    UINT format = face.format | DT_NOCLIP;
    if (face.by_line) {
        int y = face.box.top;
        for (const CString &line : CLabel::Split_Lines(CString(text.c_str()))) {
            const int height = CLabel::Line_Height(dc, line, face.box.right - face.box.left, face.line_height);
            RECT box = {face.box.left, y, face.box.right, y + height};
            ::DrawTextW(dc, line, line.GetLength(), &box, format | CLabel::Line_Format(line));
            y += height;
        }
    } else {
        RECT box = face.box;
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
    }
    ::SetViewportOrgEx(dc, 0, 0, nullptr);
    ::SelectObject(dc, old_font);
    // smoothing leaves a light fringe; ink is what reads as a stroke
    RECT ink = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    std::vector<DWORD> pixels = picture.All();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD pixel = pixels[static_cast<size_t>(y) * width + x];
            if (std::min({pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF}) >= 128)
                continue;
            LONG cx = x - margin + client.left, cy = y - margin + client.top;
            ink = {std::min(ink.left, cx), std::min(ink.top, cy), std::max(ink.right, cx + 1),
                   std::max(ink.bottom, cy + 1)};
        }
    if (ink.left > ink.right)
        return "";
    if (ink.left >= visible.left && ink.top >= visible.top && ink.right <= visible.right &&
        ink.bottom <= visible.bottom)
        return "";
    std::ostringstream out;
    out << "its ink spans " << ink.left << ".." << ink.right << " x " << ink.top << ".." << ink.bottom
        << ", the part in view " << visible.left << ".." << visible.right << " x " << visible.top << ".."
        << visible.bottom;
    return out.str();
}

// the text of a control, measured; false when it is cut. measured tells whether the
// control showed a text to measure at all.
bool Fits(HWND control, Cut &cut, bool &measured)
{
    measured = false;
    std::wstring text = Text_Of(control);
    if (text.empty())
        return true;
    HDC dc = ::GetDC(control);
    Face_Fonts fonts;
    Text_Face face;
    bool shows_text = Face_Of(control, dc, fonts, face);
    if (!shows_text) {
        ::ReleaseDC(control, dc);
        return true;
    }
    measured = true;
    // only what the parent leaves in view counts
    RECT client, visible;
    ::GetClientRect(control, &client);
    visible = client;
    HWND parent = ::GetParent(control);
    if (parent && (::GetWindowLongPtrW(control, GWL_STYLE) & WS_CHILD)) {
        RECT parent_client;
        ::GetClientRect(parent, &parent_client);
        ::MapWindowPoints(parent, control, reinterpret_cast<POINT *>(&parent_client), 2);
        ::IntersectRect(&visible, &client, &parent_client);
        ::IntersectRect(&face.box, &face.box, &visible);
    }
    HGDIOBJ old = ::SelectObject(dc, face.font);
    int width = face.box.right - face.box.left;
    int height = face.box.bottom - face.box.top;
    SIZE needed = {0, 0};
    auto measure = [&](const std::wstring &line, UINT format) {
        RECT rect = {0, 0, std::max(width, 1), 0};
        ::DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &rect, format | DT_CALCRECT);
        return rect;
    };
    if (face.by_line) {
        // a shortened line measures as its whole text: what it leaves out is cut
        for (const CString &line : CLabel::Split_Lines(CString(text.c_str()))) {
            const UINT format = CLabel::Line_Format(line) & ~(DT_PATH_ELLIPSIS | DT_END_ELLIPSIS);
            RECT rect = measure(static_cast<const wchar_t *>(line), format);
            needed.cx = std::max(needed.cx, rect.right);
            needed.cy += CLabel::Line_Height(dc, line, width, face.line_height);
        }
    } else {
        RECT rect = measure(text, face.format);
        needed.cx = rect.right;
        needed.cy = rect.bottom;
    }
    ::SelectObject(dc, old);
    std::string ink = Ink_Outside(face, text, client, visible);
    ::ReleaseDC(control, dc);
    if (needed.cx <= width && needed.cy <= height && ink.empty())
        return true;
    cut.id = ::GetDlgCtrlID(control);
    cut.text = text;
    cut.needed = needed;
    cut.given = {width, height};
    cut.ink = ink;
    return false;
}

const wchar_t *Language_Name(int language)
{
    switch (language) {
    case AsLanguage_Manager::LANGUAGE_FRENCH:
        return L"French";
    case AsLanguage_Manager::LANGUAGE_GERMAN:
        return L"German";
    case AsLanguage_Manager::LANGUAGE_ITALIAN:
        return L"Italian";
    default:
        return L"English";
    }
}

// the rows a question's text takes, drawn whole as the question box draws it (the font,
// the size, the centring), in a band as wide as the box's and with no bottom
int Rows_Of_Whole_Text(const std::wstring &text, int width)
{
    const int height = 2000;
    ImageTarget picture(width, height);
    HDC dc = picture.Dc();
    {
        Gdiplus::Graphics graphics(dc);
        graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        auto font = Make_Gdiplus_Font(dc, L"Tahoma", 9.0f, Gdiplus::FontStyleBold);
        Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF646464));
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        // a carriage return breaks no line of its own in the box
        std::wstring shown;
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
                shown += text[i] == L'\r' ? L'\n' : text[i];
        graphics.DrawString(shown.c_str(), -1, font.get(),
                            Gdiplus::RectF(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), &format,
                            &brush);
    }
    ::GdiFlush();
    std::vector<DWORD> pixels = picture.All();
    int top = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD pixel = pixels[static_cast<size_t>(y) * width + x];
            if (std::max({pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF}) < 200) {
                if (top < 0)
                    top = y;
                bottom = y + 1;
                break;
            }
        }
    return top < 0 ? 0 : bottom - top;
}

class TextFit : public Main_Window_Fixture {
protected:
    TextFit() : Main_Window_Fixture(L"text-fit") {}
    void SetUp() override
    {
        Main_Window_Fixture::SetUp();
        // the fixture's window looked for the skin beside the test; the program's is here
        ASSERT_TRUE(XTPSkinManager()->LoadSkin(TestSkin::File().c_str()));
    }
    void TearDown() override
    {
        XTPSkinManager()->RemoveSkin();
        Main_Window_Fixture::TearDown();
    }

    // the wait box with each caption and message the backup page gives it: each text it paints
    // fits the rectangle it is painted in, and that rectangle lies within the box
    void Check_Wait_Box(const std::string &language_name)
    {
        auto after_first_line = [](const std::wstring &text) {
            size_t end = text.find(L'\n');
            return end == std::wstring::npos ? text : text.substr(end + 1);
        };
        const std::wstring backing_up = std::wstring(language.Get_String(162)) + L" & " + language.Get_String(161);
        const std::pair<std::wstring, std::wstring> texts[] = {
            {language.Get_String(38), language.Get_String(37)},
            {language.Get_String(38), language.Get_String(40)},
            {backing_up, after_first_line(static_cast<const wchar_t *>(language.Get_String(37)))},
        };
        CWaitDialog wait(dialog.get());
        ASSERT_TRUE(wait.Create(dialog.get()));
        EXPECT_TRUE(Skin_Frame::Skin_Of(wait.m_hWnd)) << "the wait box is measured as the skin draws it";
        RECT client;
        ::GetClientRect(wait.m_hWnd, &client);
        for (const auto &shown : texts) {
            wait.SetText(shown.first.c_str(), shown.second.c_str());
            const std::vector<CWaitDialog::Painted_Text> painted = wait.Painted_Texts();
            ASSERT_EQ(painted.size(), 2u);
            for (const CWaitDialog::Painted_Text &text : painted) {
                const std::wstring words = static_cast<const wchar_t *>(text.text);
                EXPECT_FALSE(words.empty()) << language_name << ": the wait box paints an empty text";
                RECT visible = {};
                ::IntersectRect(&visible, &text.box, &client);
                HDC dc = ::GetDC(wait.m_hWnd);
                HGDIOBJ old = ::SelectObject(dc, text.font);
                RECT needed = {0, 0, text.box.right - text.box.left, 0};
                ::DrawTextW(dc, words.c_str(), -1, &needed, text.format | DT_CALCRECT);
                ::SelectObject(dc, old);
                ::ReleaseDC(wait.m_hWnd, dc);
                Text_Face face;
                face.font = text.font;
                face.format = text.format;
                face.box = text.box;
                const std::string ink = Ink_Outside(face, words, client, visible);
                const int width = visible.right - visible.left, height = visible.bottom - visible.top;
                if (needed.right <= width && needed.bottom <= height && ink.empty())
                    continue;
                std::ostringstream line;
                line << "wait box, " << language_name << ", painted \"" << Narrow(words) << "\": needs "
                     << needed.right << " x " << needed.bottom << ", has " << width << " x " << height;
                if (!ink.empty())
                    line << "; " << ink;
                cuts.push_back(line.str());
            }
        }
        wait.DestroyWindow();
        TestMessages::Pump();
    }

    // The file cleaner's final view: its "settings." link reads as the last word of the
    // sentence before it, as the screen shows the two: on the sentence's last line, a space
    // after its last letter, or at the start of the line below when that line is full.
    void Check_Settings_Link(const std::string &language_name)
    {
        HWND page = dialog->file_cleaner.m_hWnd;
        HWND sentence = ::GetDlgItem(page, IDC_FC_CLEANED_TEXT), link = ::GetDlgItem(page, IDC_FC_SETTINGS_LINK);
        ASSERT_TRUE(::IsWindowVisible(sentence) && ::IsWindowVisible(link)) << language_name;
        RECT text_place, link_place, area;
        for (auto one : {std::make_pair(sentence, &text_place), std::make_pair(link, &link_place)}) {
            ::GetWindowRect(one.first, one.second);
            ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(one.second), 2);
        }
        ::UnionRect(&area, &text_place, &link_place);
        area.top = text_place.top;
        ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ControlHost::Picture picture(page);
        auto is_link = [](COLORREF c) { return GetBValue(c) > 100 && GetBValue(c) > GetRValue(c) + 60; };
        auto is_text = [](COLORREF c) {
            const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
            const int low = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
            return high < 110 && high - low < 40;
        };
        RECT ink = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (is_link(picture.At(x, y)))
                    ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                           std::max<LONG>(ink.bottom, y + 1)};
        ASSERT_LT(ink.left, ink.right) << language_name << ": the link shows no ink";
        // the sentence's ink on the link's line: before it, never after it, and no line below
        LONG before = LONG_MIN;
        bool after = false, below = false, above = false;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (!is_text(picture.At(x, y)))
                    continue;
                if (y >= ink.top && y < ink.bottom) {
                    if (x < ink.left)
                        before = std::max<LONG>(before, x + 1);
                    else if (x >= ink.right)
                        after = true;
                } else if (y >= ink.bottom + 2) {
                    below = true;
                } else if (y < ink.top && y >= ink.top - 16) {
                    above = true;
                }
            }
        std::ostringstream where;
        where << language_name << ": the link's ink spans " << ink.left << ".." << ink.right << " x " << ink.top << ".."
              << ink.bottom << ", the sentence's box " << text_place.left << ".." << text_place.right << " x "
              << text_place.top << ".." << text_place.bottom;
        EXPECT_FALSE(after) << where.str() << "; the sentence goes on after the link";
        EXPECT_FALSE(below) << where.str() << "; the sentence goes on below the link";
        if (before != LONG_MIN) {
            EXPECT_GE(ink.left - before, 1) << where.str() << "; it touches the sentence";
            EXPECT_LE(ink.left - before, 10) << where.str() << "; it stands " << ink.left - before
                                             << " pixels after the sentence's last letter";
        } else {
            EXPECT_TRUE(above) << where.str() << "; no line of the sentence just above it";
            EXPECT_LE(ink.left - text_place.left, 3) << where.str() << "; it does not begin its line";
        }
    }

    // the file cleaner's heading is on the screen as the view first shows it, with no
    // repaint asked for
    void Check_Heading_Shown(const std::string &language_name, const std::string &view)
    {
        HWND page = dialog->file_cleaner.m_hWnd;
        HWND heading = ::GetDlgItem(page, IDC_FC_TITLE);
        RECT place;
        ::GetWindowRect(heading, &place);
        ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&place), 2);
        ControlHost::Picture picture(page);
        int ink = 0;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) {
                const COLORREF pixel = picture.At(x, y);
                ink += std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)}) < 128;
            }
        if (::GetWindowTextLengthW(heading) > 0)
            EXPECT_GT(ink, 20) << view << " (" << language_name << "): the heading \""
                               << Narrow(Text_Of(heading)) << "\" is not on the screen";
    }

    // A report's column headers, as the screen shows them: each header's ink lies within one
    // column of the report's frame (between the lines that part its rows, or a line and the
    // header bar's end), a few pixels clear of both, so no two headers touch and none ends
    // on the frame's edge.
    void Check_Header_Columns(const std::string &language_name, const std::string &view, HWND page,
                              const std::vector<int> &headers)
    {
        ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ControlHost::Picture picture(page);
        RECT client;
        ::GetClientRect(page, &client);
        auto place_of = [&](int id) {
            RECT place;
            ::GetWindowRect(::GetDlgItem(page, id), &place);
            ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&place), 2);
            return place;
        };
        const RECT first = place_of(headers.front());
        const int bar_y = (first.top + first.bottom) / 2;
        // the header bar's colour, beside the first header's text
        const COLORREF bar = picture.At(first.left - 4, bar_y);
        int bar_left = first.left - 4, bar_right = first.left - 4;
        while (bar_left > 0 && picture.At(bar_left - 1, bar_y) == bar)
            --bar_left;
        for (int x = bar_left; x < client.right; ++x)
            if (picture.At(x, bar_y) == bar)
                bar_right = x + 1;
        // the lines that part the rows: one colour down the rows below the bar
        std::vector<int> edges = {bar_left};
        const int rows_y = first.bottom + 30;
        for (int x = bar_left + 1; x < bar_right - 1; ++x) {
            const COLORREF line = picture.At(x, rows_y);
            const bool light = std::min({GetRValue(line), GetGValue(line), GetBValue(line)}) > 200 && line != RGB(255, 255, 255);
            bool down = light && line != picture.At(x - 1, rows_y) && line != picture.At(x + 1, rows_y);
            for (int step = 1; step <= 3 && down; ++step)
                down = picture.At(x, rows_y + 30 * step) == line;
            if (down)
                edges.push_back(x);
        }
        edges.push_back(bar_right);
        EXPECT_EQ(edges.size(), headers.size() + 1) << view << " (" << language_name << "): the frame's columns";
        for (int id : headers) {
            const RECT place = place_of(id);
            int left = INT_MAX, right = INT_MIN;
            for (int y = place.top; y < place.bottom; ++y)
                for (int x = place.left; x < place.right; ++x) {
                    const COLORREF pixel = picture.At(x, y);
                    if (std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)}) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                    }
                }
            if (left > right)
                continue;
            bool within = false;
            for (size_t column = 0; column + 1 < edges.size(); ++column)
                within = within || (left >= edges[column] + 3 && right <= edges[column + 1] - 3);
            if (!within) {
                std::ostringstream line;
                line << Owner_Name(::GetDlgItem(page, id)) << " (" << view << "), " << language_name << ", header "
                     << id << " \"" << Narrow(Text_Of(::GetDlgItem(page, id))) << "\": its ink spans " << left
                     << ".." << right << ", across a column's line or on the frame's edge (columns at";
                for (int edge : edges)
                    line << " " << edge;
                line << ")";
                cuts.push_back(line.str());
            }
        }
    }

    // every text control in view below window, its pages' own controls included; a cut
    // seen in several views of one page is named once, at the first. shown is the page
    // or dialog the view is about: it must be in view and show a text that was measured.
    void Check(const std::string &language_name, const std::string &view, HWND window, HWND shown,
               bool has_text_controls = true)
    {
        EXPECT_TRUE(shown && ::IsWindowVisible(shown)) << view << " (" << language_name << ") is not shown";
        int measured_there = 0;
        std::vector<HWND> controls;
        ::EnumChildWindows(
            window,
            [](HWND child, LPARAM into) -> BOOL {
                reinterpret_cast<std::vector<HWND> *>(into)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&controls));
        for (HWND control : controls) {
            Cut cut;
            if (!::IsWindowVisible(control))
                continue;
            bool measured = false;
            bool fits = Fits(control, cut, measured);
            if (measured && (control == shown || ::IsChild(shown, control)))
                ++measured_there;
            if (fits)
                continue;
            std::string page = Owner_Name(control);
            std::ostringstream key, line;
            key << language_name << page << cut.id << Narrow(cut.text);
            line << page << " (" << view << "), " << language_name << ", control " << cut.id << " \""
                 << Narrow(cut.text) << "\": needs " << cut.needed.cx << " x " << cut.needed.cy << ", has "
                 << cut.given.cx << " x " << cut.given.cy;
            if (!cut.ink.empty())
                line << "; " << cut.ink;
            if (reported.insert(key.str()).second)
                cuts.push_back(line.str());
        }
        if (has_text_controls)
            EXPECT_GE(measured_there, 1) << view << " (" << language_name << ") showed no text to measure";
    }
    // no two texts of a page in view stand over one another
    void Check_No_Overlap(const std::string &language_name, const std::string &view, HWND page)
    {
        std::vector<std::pair<HWND, RECT>> texts;
        for (HWND control = ::GetWindow(page, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(control) || ::GetWindowTextLengthW(control) == 0)
                continue;
            HDC dc = ::GetDC(control);
            Face_Fonts fonts;
            Text_Face face;
            const bool shows_text = Face_Of(control, dc, fonts, face);
            ::ReleaseDC(control, dc);
            wchar_t kind[32] = {};
            ::GetClassNameW(control, kind, 32);
            // a frame's caption stands on its own frame's line, over the controls it holds
            if (!shows_text || (lstrcmpiW(kind, L"Button") == 0 &&
                                (::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX))
                continue;
            RECT place;
            ::GetWindowRect(control, &place);
            ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&place), 2);
            for (const auto &other : texts) {
                RECT both;
                if (!::IntersectRect(&both, &place, &other.second))
                    continue;
                std::ostringstream line;
                line << Owner_Name(control) << " (" << view << "), " << language_name << ": control "
                     << ::GetDlgCtrlID(control) << " \"" << Narrow(Text_Of(control)) << "\" lies over control "
                     << ::GetDlgCtrlID(other.first) << " \"" << Narrow(Text_Of(other.first)) << "\"";
                if (reported.insert(line.str()).second)
                    cuts.push_back(line.str());
            }
            texts.emplace_back(control, place);
        }
    }
    // the tweaks view once every group is optimized: each box's caption carries the mark,
    // the longest it shows, and Restore shows beside Optimize
    void Check_Marked_Tweaks(const std::string &language_name, int number)
    {
        HWND page = dialog->app_manager.m_hWnd;
        const std::wstring mark = language.Get_String(175);
        for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
            const std::wstring plain = language.Get_String(box.control_id);
            ::SetDlgItemTextW(page, box.control_id, App_Manager_Texts::Optimized_Caption(plain, mark).c_str());
        }
        HWND restore = ::GetDlgItem(page, IDC_AM_RESTORE);
        const bool restore_shown = ::IsWindowVisible(restore) != FALSE;
        ::ShowWindow(restore, SW_SHOWNA);
        TestMessages::Pump();
        Check(language_name, "tweaks optimized", dialog->m_hWnd, page);
        // and no box of two lines reaches into the next one or the view's button
        std::vector<HWND> parts;
        for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
            parts.push_back(::GetDlgItem(page, box.control_id));
        parts.push_back(::GetDlgItem(page, IDC_AM_OPTIMIZE));
        parts.push_back(restore);
        for (size_t one = 0; one < parts.size(); ++one)
            for (size_t other = one + 1; other < parts.size(); ++other) {
                RECT first, second, both;
                ::GetWindowRect(parts[one], &first);
                ::GetWindowRect(parts[other], &second);
                if (::IntersectRect(&both, &first, &second))
                    cuts.push_back("tweaks view, " + language_name + ": control " +
                                   std::to_string(::GetDlgCtrlID(parts[one])) + " lies over control " +
                                   std::to_string(::GetDlgCtrlID(parts[other])));
            }
        ControlHost::Picture(dialog->m_hWnd).Save((L"text_fit_" + std::to_wstring(number) + L"_tweaks_optimized.png").c_str());
        for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
            ::SetDlgItemTextW(page, box.control_id, language.Get_String(box.control_id));
        if (!restore_shown)
            ::ShowWindow(restore, SW_HIDE);
    }
    // The backup page's tabs carry their caption in their pictures: on the chosen tab and
    // the others the caption's ink keeps clear of the tab's sides, which the picture's own
    // 147 columns make (the rest lies over the page's frame).
    void Check_Backup_Tab_Captions(const std::string &language_name)
    {
        HWND page = dialog->backup_page.m_hWnd;
        const int tab_width = 147, margin = 4;
        for (int id : {IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS}) {
            HWND tab = ::GetDlgItem(page, id);
            ::RedrawWindow(tab, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            ControlHost::Picture picture(tab);
            // the caption: dark grey, or honey on the chosen tab
            auto is_ink = [](COLORREF c) {
                const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
                return high < 120 || (GetRValue(c) > 140 && GetBValue(c) < 60);
            };
            int left = INT_MAX, right = INT_MIN;
            for (int y = 1; y + 1 < picture.Height(); ++y)
                for (int x = 0; x < std::min(tab_width, picture.Width()); ++x)
                    if (is_ink(picture.At(x, y))) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            if (left > right) {
                cuts.push_back("backup page, " + language_name + ": tab " + std::to_string(id) + " shows no caption");
                continue;
            }
            if (left < margin || right >= tab_width - margin)
                cuts.push_back("backup page, " + language_name + ": the caption of tab " + std::to_string(id) +
                               " spans " + std::to_string(left) + ".." + std::to_string(right) +
                               ", nearer than " + std::to_string(margin) + " pixels to the sides of 0.." +
                               std::to_string(tab_width - 1));
        }
    }
    // the settings' choices of what the close and minimize buttons do: whole in the page's
    // own choice font, never in a smaller copy of it
    void Check_Choices_In_Their_Font(const std::string &language_name)
    {
        HWND page = dialog->settings->m_hWnd;
        const HFONT own = AsFonts_Manager::Get_Instance()->Choice_Font;
        for (int id : {IDC_SET_CLOSE_EXIT, IDC_SET_CLOSE_TRAY, IDC_SET_MINIMIZE_TRAY, IDC_SET_MINIMIZE_TASKBAR}) {
            HWND choice = ::GetDlgItem(page, id);
            if (reinterpret_cast<HFONT>(::SendMessageW(choice, WM_GETFONT, 0, 0)) == own)
                continue;
            cuts.push_back("settings page, " + language_name + ": choice " + std::to_string(id) + " \"" +
                           Narrow(Text_Of(choice)) + "\" is drawn in a smaller font than the page's choices");
        }
    }
    // a click on a tab of the file cleaner, as the mouse gives it
    void Press_Cleaner_Tab(int id)
    {
        HWND tab = ::GetDlgItem(dialog->file_cleaner.m_hWnd, id);
        ::SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        TestMessages::Pump();
    }
    // the page or dialog a control stands on
    std::string Owner_Name(HWND control)
    {
        HWND page = ::GetParent(control);
        for (const auto &named : names)
            if (named.first == page)
                return named.second;
        return "main window";
    }
    void Name_Pages()
    {
        names = {{dialog->scan_options.m_hWnd, "scan options page"},
                 {dialog->scan_progress.m_hWnd, "scan progress page"},
                 {dialog->results.m_hWnd, "report page"},
                 {dialog->history.m_hWnd, "history pane"},
                 {dialog->file_cleaner.m_hWnd, "file cleaner page"},
                 {dialog->app_manager.m_hWnd, "application manager page"},
                 {dialog->backup_page.m_hWnd, "backup page"}};
        if (dialog->settings)
            names.emplace_back(dialog->settings->m_hWnd, "settings page");
    }
    // a dialog of its own, made over the main window, measured and closed
    template <class Dialog>
    void Check_Dialog(const std::string &language_name, const std::string &name, Dialog &box, UINT template_id,
                      int number, bool has_text_controls = true)
    {
        ASSERT_TRUE(box.CDialog::Create(template_id, dialog.get())) << name;
        if (auto *multilanguage = dynamic_cast<IMultilanguage *>(&box))
            multilanguage->Set_Language(number);
        box.ShowWindow(SW_SHOWNA);
        TestMessages::Pump();
        EXPECT_TRUE(Skin_Frame::Skin_Of(box.m_hWnd)) << name << " is measured as the skin draws it";
        names.emplace_back(box.m_hWnd, name);
        Check(language_name, name + " in its own window", box.m_hWnd, box.m_hWnd, has_text_controls);
        names.pop_back();
        box.DestroyWindow();
        TestMessages::Pump();
    }

    std::vector<std::pair<HWND, std::string>> names;
    std::vector<std::string> cuts;
    std::set<std::string> reported;
};

TEST_F(TextFit, NoTextIsCutOnAnyPageViewOrDialogInAnyLanguage)
{
    Name_Pages();
    ASSERT_TRUE(dialog->settings);
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        language.Set_Language(number);
        dialog->SendMessage(WM_LANGUAGE_CHANGED, static_cast<WPARAM>(number));
        TestMessages::Pump();
        const std::string in = Narrow(Language_Name(number));
        CDialogSettings &settings = *dialog->settings;
        struct View {
            std::string name;
            std::function<void()> show;
            HWND page; // the page the view is on
            std::function<void()> then = nullptr; // what else the view must show
        };
        const HWND results = dialog->results.m_hWnd, backup = dialog->backup_page.m_hWnd;
        const std::vector<View> views = {
            {"scan options", [&] { dialog->Show_Scan_Page(); }, dialog->scan_options.m_hWnd},
            {"registry report", [&] { dialog->Show_Report_Page(); dialog->results.Show_Current(); }, results,
             [&] { Check_Header_Columns(in, "registry report", results, {552, 554, 556, 558}); }},
            {"report history", [&] { dialog->results.Show_History(); }, results},
            {"drives report", [&] { dialog->results.Show_File_Report(); }, results,
             [&] { Check_Header_Columns(in, "drives report", results, {715, 701, 708, 712}); }},
            {"settings general", [&] { dialog->Show_Settings_Page(); settings.Show_General(); }, settings.m_hWnd,
             [&] { Check_Choices_In_Their_Font(in); }},
            {"ignore list", [&] { settings.Show_Ignore_List(); }, settings.m_hWnd},
            {"schedule selector", [&] { settings.Show_Schedule_Selector(); }, settings.m_hWnd},
            {"daily schedule", [&] { settings.Show_Daily(false); }, settings.m_hWnd},
            {"weekly schedule", [&] { settings.Show_Weekly(false); }, settings.m_hWnd},
            {"monthly schedule", [&] { settings.Show_Schedule(false); }, settings.m_hWnd},
            {"backup", [&] { dialog->Go_To_Page(1); dialog->backup_page.Show_Backup_View(); }, backup},
            {"restore", [&] { dialog->backup_page.On_Restore_Tab(); }, backup},
            {"system restore", [&] { dialog->backup_page.On_Restore_Point_Tab(); }, backup,
             [&] { Check_Backup_Tab_Captions(in); }},
            {"application manager", [&] { dialog->Go_To_Page(2); }, dialog->app_manager.m_hWnd},
            {"tweaks", [&] { dialog->app_manager.Show_Tweaks(); }, dialog->app_manager.m_hWnd,
             [&] { Check_Marked_Tweaks(in, number); }},
            {"file cleaner", [&] { dialog->Go_To_Page(3); }, dialog->file_cleaner.m_hWnd,
             [&] { Check_Heading_Shown(in, "file cleaner"); }},
            {"file cleaner masks", [&] { Press_Cleaner_Tab(IDC_FC_TAB_MASKS); }, dialog->file_cleaner.m_hWnd,
             [&] { Check_Heading_Shown(in, "file cleaner masks"); }},
            {"file cleaner exclusions", [&] { Press_Cleaner_Tab(IDC_FC_TAB_EXCLUSIONS); }, dialog->file_cleaner.m_hWnd,
             [&] { Check_Heading_Shown(in, "file cleaner exclusions"); }},
            // a scan that found nothing: straight to the final view
            {"file cleaner cleaned", [&] { dialog->file_cleaner.SendMessage(WM_FILE_SCAN_RESULTS); },
             dialog->file_cleaner.m_hWnd, [&] { Check_Settings_Link(in); }},
        };
        for (const View &view : views) {
            view.show();
            TestMessages::Pump();
            Check(in, view.name, dialog->m_hWnd, view.page);
            if (view.page == settings.m_hWnd)
                Check_No_Overlap(in, view.name, view.page);
            if (view.then)
                view.then();
            std::wstring picture = L"text_fit_" + std::to_wstring(number) + L"_" +
                                   std::wstring(view.name.begin(), view.name.end()) + L".png";
            std::replace(picture.begin(), picture.end(), L' ', L'_');
            ControlHost::Picture(dialog->m_hWnd).Save(picture.c_str());
        }
        {
            DialogViewScanDetails details(&language, engine.get(), dialog.get());
            Check_Dialog(in, "scan details", details, IDD_SCAN_DETAILS, number);
        }
        {
            CPromtUpdate prompt(&language, dialog.get());
            Check_Dialog(in, "update prompt", prompt, IDD_PROMPT_UPDATE, number);
        }
        {
            CDownloadUpdate download(&language, dialog.get());
            Check_Dialog(in, "update download", download, IDD_DOWNLOAD_UPDATE, number);
        }
        {
            CMessageBox question(&language, L"Quillmark Hivekeeper", L"?", 1, dialog.get());
            Check_Dialog(in, "message box", question, IDD_MESSAGE_BOX, number);
        }
        {
            CBugReportDialog report(BUG_MODE_EXCEPTION, &language, dialog.get());
            Check_Dialog(in, "bug report", report, IDD_BUG_REPORT, number);
        }
        {
            // its two texts are painted, not controls: they are measured on their own below
            CWaitDialog wait(dialog.get());
            Check_Dialog(in, "wait box", wait, IDD_WAIT_BOX, number, false);
        }
        Check_Wait_Box(in);
        {
            CAddExtention add(dialog.get());
            Check_Dialog(in, "add extension", add, IDD_ADD_EXTENSION, number);
        }
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    dialog->SendMessage(WM_LANGUAGE_CHANGED, AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::ostringstream all;
    for (const std::string &cut : cuts)
        all << "\n  " << cut;
    EXPECT_TRUE(cuts.empty()) << cuts.size() << " texts are cut:" << all.str();
}

// The scan page's results and its clean view after a scan of the scan pages with problems
// found, then their repair: the title, the note under the bars and every other text whole
// in every language, the note's prose wrapped rather than shortened.
TEST_F(TextFit, TheScanResultsAndTheCleanViewShowWholeInEveryLanguage)
{
    const std::wstring help = L"SOFTWARE\\Microsoft\\Windows\\Help";
    Planted_Registry planted;
    for (const wchar_t *name : {L"hkfitone.hlp", L"hkfittwo.hlp"})
        ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, help, name, std::wstring(L"C:\\hk_fit_missing\\") + name));
    Name_Pages();
    CDialogScanInProcess &page = dialog->scan_progress;
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, CDialogScanStepSelectOptions::Job_Owner()));
    dialog->PostMessage(WM_START_SCAN, 0);
    ASSERT_TRUE(Wait_Idle());
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page.Get_State());
    auto check_in_every_language = [&](const std::string &view) {
        for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN;
             ++number) {
            language.Set_Language(number);
            dialog->SendMessage(WM_LANGUAGE_CHANGED, static_cast<WPARAM>(number));
            TestMessages::Pump();
            Check(Narrow(Language_Name(number)), view, dialog->m_hWnd, page.m_hWnd);
            std::wstring picture = L"text_fit_" + std::to_wstring(number) + L"_" +
                                   std::wstring(view.begin(), view.end()) + L".png";
            std::replace(picture.begin(), picture.end(), L' ', L'_');
            ControlHost::Picture(dialog->m_hWnd).Save(picture.c_str());
        }
    };
    for (int id : {1365, 1606})
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, id))) << id << " is not in view";
    check_in_every_language("scan results");
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    dialog->SendMessage(WM_LANGUAGE_CHANGED, AsLanguage_Manager::LANGUAGE_ENGLISH);
    Click(page, 363);
    ASSERT_TRUE(Wait_Idle());
    ASSERT_EQ(SCAN_PAGE_CLEAN, page.Get_State());
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, 1365)));
    check_in_every_language("scan clean");
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    dialog->SendMessage(WM_LANGUAGE_CHANGED, AsLanguage_Manager::LANGUAGE_ENGLISH);
    planted.Remove_All();
    std::ostringstream all;
    for (const std::string &cut : cuts)
        all << "\n  " << cut;
    EXPECT_TRUE(cuts.empty()) << cuts.size() << " texts are cut:" << all.str();
}

// Every question the program asks, in every language, with the longest texts it is given (a
// date, a long path): the box grows until the whole question shows between its picture and
// its buttons, whichever of its two forms asks it.
TEST_F(TextFit, EveryQuestionShowsWholeInItsBox)
{
    const std::wstring long_path = L"D:\\Sicherungen der Registrierung aus der fr\u00FCheren Version\\"
                                   L"Quillmark\\Quillmark Hivekeeper\\Backups\\12.17.2026,00-19-54";
    std::vector<std::string> cut;
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        language.Set_Language(number);
        std::wstring interrupted = language.Get_String(1909);
        const size_t at = interrupted.find(L"%s");
        ASSERT_NE(at, std::wstring::npos);
        interrupted.replace(at, 2, L"17.12.2026 00:36:04");
        const std::vector<std::pair<std::string, std::wstring>> questions = {
            {"automatic restore", static_cast<const wchar_t *>(language.Get_String(1786))},
            {"interrupted restore", interrupted},
            {"earlier version's backup", std::wstring(language.Get_String(1772)) + L"\n\n" + long_path},
            {"file cleaner removal", static_cast<const wchar_t *>(language.Get_String(54))},
            {"restart", static_cast<const wchar_t *>(language.Get_String(174))},
            {"exit", static_cast<const wchar_t *>(language.Get_String(104))},
            {"exit during a restore", static_cast<const wchar_t *>(language.Get_String(2031))},
            {"exit during a backup", static_cast<const wchar_t *>(language.Get_String(2032))},
            {"exit during a repair", static_cast<const wchar_t *>(language.Get_String(2033))},
            {"cancelled restore",
             AsLanguage_Manager::Filled(language.Get_String(2037),
                                        {L"HKEY_CLASSES_ROOT, HKEY_CURRENT_USER",
                                         L"HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG"})},
            {"cancelled automatic restore", static_cast<const wchar_t *>(language.Get_String(2039))},
        };
        // the messages with one button, shown as the pages show them
        const std::vector<std::pair<std::string, std::wstring>> messages = {
            {"add-ons changed", static_cast<const wchar_t *>(language.Get_String(2030))},
            {"restore stopped unwritten", static_cast<const wchar_t *>(language.Get_String(2041))},
        };
        std::vector<std::pair<std::pair<std::string, std::wstring>, int>> asked;
        for (const auto &question : questions)
            for (int form : {0, 1})
                asked.push_back({question, form});
        for (const auto &message : messages)
            asked.push_back({message, 2});
        for (const auto &one : asked) {
            const auto &question = one.first;
            const bool own_form = one.second == 0, message = one.second == 2;
            {
                const std::string what = question.first + " in " + Narrow(Language_Name(number)) +
                                         (own_form  ? ", the question box"
                                          : message ? ", a message through Show"
                                                    : ", a question through Show");
                ModalWatch watch;
                RECT yes = {};
                watch.act = [&](HWND box) -> UINT {
                    ::GetWindowRect(::GetDlgItem(box, IDC_BOX_YES), &yes);
                    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&yes), 2);
                    return message ? IDC_BOX_YES : IDC_BOX_NO;
                };
                watch.Run([&] {
                    if (own_form) {
                        CMessageBox box(&language, L"", question.second.c_str(), 1, dialog.get());
                        box.DoModal();
                    } else {
                        CMessageBox::Show(dialog->m_hWnd, &language, question.second.c_str(),
                                          message ? MB_OK | MB_ICONINFORMATION : MB_YESNO | MB_ICONQUESTION);
                    }
                });
                ASSERT_TRUE(watch.seen) << what;
                const int width = watch.client.right - watch.client.left;
                const int height = watch.client.bottom - watch.client.top;
                EXPECT_LE(yes.bottom, height) << what << ": the buttons lie outside the box";
                // the text's ink below the picture and above the buttons
                int top = -1, bottom = -1;
                for (int y = 91; y < yes.top; ++y)
                    for (int x = 20; x < width - 20; ++x) {
                        COLORREF pixel = watch.printed->At(watch.client.left + x, watch.client.top + y);
                        const int high = std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)});
                        const int low = std::min({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)});
                        if (high < 200 && high - low < 24) {
                            if (top < 0)
                                top = y;
                            bottom = y + 1;
                            break;
                        }
                    }
                const int needed = Rows_Of_Whole_Text(question.second, static_cast<int>(CMessageBox::Message_Band(width).Width));
                std::ostringstream line;
                line << what << ": the text needs " << needed << " rows, the box shows " << std::max(0, bottom - top)
                     << " (ink " << top << ".." << bottom << ", buttons from " << yes.top << ")";
                if (top < 0 || bottom - top < needed - 2)
                    cut.push_back(line.str());
                if (question.first == "interrupted restore" || question.first == "earlier version's backup" ||
                    question.first == "automatic restore" || question.first.find("exit during") == 0 ||
                    question.first.find("cancelled") == 0 || message) {
                    std::wstring name = L"question_" + std::to_wstring(number) + L"_" +
                                        std::wstring(question.first.begin(), question.first.end()) +
                                        (own_form ? L"" : L"_shown") + L".png";
                    std::replace(name.begin(), name.end(), L' ', L'_');
                    std::replace(name.begin(), name.end(), L'\'', L'_');
                    watch.printed->Save(name);
                }
            }
        }
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::ostringstream all;
    for (const std::string &one : cut)
        all << "\n  " << one;
    EXPECT_TRUE(cut.empty()) << cut.size() << " questions are cut:" << all.str();
}

} // namespace
