// The solid pie of CPieChartWnd: face rectangles, apparent angles on the tilted ellipse,
// the faces of a segment, the painter's order and the hit test that walks it backwards.
#include "CPieChartWnd.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {
const float Pi = 3.14159265358979f;
float Radians(float degrees) { return degrees * Pi / 180.0f; }
RectF F(const CRect &r)
{
    return RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()),
                 static_cast<REAL>(r.Height()));
}
}

// Trims the square at top and bottom to get the tilted ellipse, then shifts that rectangle up for
// the top face and down for the floor. A square 200 high at tilt 45 gives a squash of 200 * 45 /
// 180 = 50 and an ellipse 100 high; at thickness 0.5 the shift of 12.5 is cut to 12, so the side
// wall is 24 high. At tilt 0 both faces coincide, and at 90 the ellipse has no height left.
CPieChartWnd::Faces CPieChartWnd::Face_Rects(const CRect &square, float tilt, float thickness)
{
    Faces faces;
    int h = square.Height();
    faces.squash = static_cast<int>(h * tilt / 180.0f);
    CRect squashed(square.left, square.top + faces.squash, square.right, square.bottom - faces.squash);
    int d = static_cast<int>(faces.squash * thickness * 0.5f);
    faces.top = squashed;
    faces.top.OffsetRect(0, -d);
    faces.floor = squashed;
    faces.floor.OffsetRect(0, d);
    return faces;
}

float CPieChartWnd::Apparent_Angle(float dx, float dy)
{
    // atan2 keeps a centre point (a flat or tiny pie) from turning every later sweep into NaN
    float angle = std::atan2(dy, dx) * 180.0f / Pi;
    // atan2 gives -180 to 180 and y grows downwards, so 90 is the point nearest the viewer and -90
    // becomes 270, the farthest. A tiny negative angle can round up to exactly 360 here; the
    // return folds it to 0.
    if (angle < 0)
        angle += 360.0f;
    return angle >= 360.0f ? 0.0f : angle;
}

PieSegment *CPieChartWnd::At(int index) const
{
    auto found = m_segments.find(index);
    return found == m_segments.end() ? nullptr : found->second;
}

// Walks the map as a ring, so the keys need not be consecutive: with 0, 2 and 5, Next(2) is 5 and
// Next(5) is 0. The map must not be empty, as its first entry is read.
int CPieChartWnd::Next(int index) const
{
    auto found = m_segments.upper_bound(index);
    return found == m_segments.end() ? m_segments.begin()->first : found->first;
}

// The same ring the other way: with keys 0, 2 and 5, Previous(0) is 5. It needs a map with entries
// too.
int CPieChartWnd::Previous(int index) const
{
    auto found = m_segments.lower_bound(index);
    if (found == m_segments.begin())
        return m_segments.rbegin()->first;
    return std::prev(found)->first;
}

// Turns the real sweeps into the ones seen on the tilted ellipse. Draw_Pie, Hit_Pie and Draw_Mode
// read the results, so it has to run before them whenever a sweep, the tilt or the size has
// changed.
void CPieChartWnd::Compute_Angles(const CRect &client)
{
    CRect square = Pie_Square(client, m_pieRight);
    Faces faces = Face_Rects(square, m_tilt, m_thickness);
    float halfW = static_cast<float>(square.Width() / 2), halfH = static_cast<float>(square.Height() / 2);
    float cx = static_cast<float>((square.left + square.right) / 2);
    float cy = static_cast<float>((square.top + square.bottom) / 2);
    CRect squashed(square.left, square.top + faces.squash, square.right, square.bottom - faces.squash);
    float centreX = static_cast<float>((squashed.left + squashed.right) / 2);
    float centreY = static_cast<float>((squashed.top + squashed.bottom) / 2);
    float lift = faces.squash * m_thickness * 0.5f;
    // Pulls a point of the circle towards the middle line: with half sizes of 100 and a squash of
    // 50, 45 degrees lands about (70.7, 35.4) from the centre, which Apparent_Angle reads as 26.6.
    auto tilted = [&](float theta) {
        float r = Radians(theta);
        return PointF(std::cos(r) * halfW + cx, std::sin(r) * halfH + cy - faces.squash * std::sin(r));
    };
    PointF origin = tilted(m_realStart);
    m_apparentStart = Apparent_Angle(origin.X - centreX, origin.Y - centreY);
    float theta = m_realStart, running = m_apparentStart;
    for (auto &one : m_segments) {
        PieSegment &segment = *one.second;
        theta += segment.sweep;
        PointF point = tilted(theta);
        float end = Apparent_Angle(point.X - centreX, point.Y - centreY);
        // A full circle ends where it starts, so the difference would come out as 0 and is set by
        // hand. Otherwise a negative difference means the arc passed angle 0: running 300 and end
        // 20 give 360 - 300 + 20 = 80. running is not wrapped afterwards, and the same formula
        // absorbs that: 380 and 100 give 80 again.
        if (segment.sweep == 360.0f)
            segment.apparentSweep = 360.0f;
        else
            segment.apparentSweep = end - running >= 0 ? end - running : 360.0f - running + end;
        running += segment.apparentSweep;
        segment.end = PointF(point.X, point.Y - lift);
    }
    // A segment starts at the end of the one before it, and the first at the end of the last, so
    // neighbours share exactly the same rim point before any explode offset.
    PointF previous = m_segments.empty() ? PointF() : m_segments.rbegin()->second->end;
    for (auto &one : m_segments) {
        one.second->start = previous;
        previous = one.second->end;
    }
}

// Builds the faces of one segment, far ones first, and draws them if graphics is given. It returns
// whether the point lies in one of them, so a null graphics makes it a pure hit test. Modes 0 and
// 1 are for the right and left sides, 2 for the back and 3 for the front. A segment spanning both
// back and front is split: 6 and 7 build its far part, 4 and 5 its near part.
bool CPieChartWnd::Draw_Mode(Graphics *graphics, const CRect &client, PieSegment &segment, int mode, float s,
                             PointF point)
{
    Faces faces = Face_Rects(Pie_Square(client, m_pieRight), m_tilt, m_thickness);
    // e may pass 360, and e2 is the same end one turn earlier. A positive e2 means the segment
    // crosses the right end of the ellipse: s 300 and S 100 give e 400 and e2 40.
    const float S = segment.apparentSweep, e = s + S, e2 = e - 360.0f;
    float m = Radians(s + S / 2);
    float ox = std::cos(m) * segment.explode, oy = std::sin(m) * segment.explode;
    // Whole segments move by whole pixels, so an offset of 8.66 becomes 8; the split parts of
    // modes 4 to 7 keep the fraction.
    if (mode <= 3) {
        ox = static_cast<float>(static_cast<int>(ox));
        oy = static_cast<float>(static_cast<int>(oy));
    }
    RectF top = F(faces.top), floor = F(faces.floor);
    top.Offset(ox, oy);
    floor.Offset(ox, oy);
    // the wall moves its rectangles by the exact offset whatever the mode
    RectF wallTop = F(faces.top), wallFloor = F(faces.floor);
    wallTop.Offset(std::cos(m) * segment.explode, std::sin(m) * segment.explode);
    wallFloor.Offset(std::cos(m) * segment.explode, std::sin(m) * segment.explode);
    const float distance = floor.Y - top.Y;
    const float wallDistance = static_cast<float>(static_cast<int>(wallFloor.Y - wallTop.Y));
    const PointF Ps(segment.start.X + ox, segment.start.Y + oy), Pe(segment.end.X + ox, segment.end.Y + oy);
    // The right and left ends of the top ellipse, where the wall turns from the far side to the
    // near one and has to be split.
    const PointF P0(top.X + top.Width, top.Y + top.Height / 2), P180(top.X, top.Y + top.Height / 2);
    const PointF C(top.X + top.Width / 2, top.Y + top.Height / 2);
    const Color colour(segment.colour);
    const Color lighter(segment.alpha, Color(segment.lighter).GetR(), Color(segment.lighter).GetG(),
                        Color(segment.lighter).GetB());
    const Color darker(segment.alpha, Color(segment.darker).GetR(), Color(segment.darker).GetG(),
                       Color(segment.darker).GetB());
    bool hit = false;

    // The last step of each face. The selection tint is laid over the fill with alpha 100, so the
    // shading still shows through, and hits add up over the faces instead of replacing each other.
    auto finish = [&](GraphicsPath &path, Brush &fill) {
        if (graphics) {
            graphics->FillPath(&fill, &path);
            Pen outline(colour, 0.8f);
            graphics->DrawPath(&outline, &path);
            if (segment.selected) {
                Color h(m_highlight);
                SolidBrush overlay(Color(100, h.GetR(), h.GetG(), h.GetB()));
                graphics->FillPath(&overlay, &path);
                Pen ring(h, 1.0f);
                graphics->DrawPath(&ring, &path);
            }
        }
        hit = hit || path.IsVisible(point) != FALSE;
    };
    auto slice = [&](const RectF &rect) {
        GraphicsPath path;
        path.AddPie(rect, s, S);
        // a gradient over no height is refused: give it one pixel
        LinearGradientBrush fill(PointF(0, rect.Y), PointF(0, std::max(rect.Y + rect.Height, rect.Y + 1)), darker, lighter);
        fill.SetWrapMode(WrapModeTile);
        finish(path, fill);
    };
    auto Floor = [&] { slice(floor); };
    auto Top = [&] { slice(top); };
    // Traces the outline down from Pa, along the floor's rim to b, up to Pb and back along the top
    // rim with a negative sweep. a and b are plain numbers, not wrapped angles: an arc from 300
    // round to 40 comes as two calls, 300 to 360 and 0 to 40.
    auto wall = [&](float a, float b, PointF Pa, PointF Pb) {
        GraphicsPath path;
        path.AddLine(Pa, PointF(Pa.X, Pa.Y + wallDistance));
        path.AddArc(wallFloor, a, b - a);
        path.AddLine(PointF(Pb.X, Pb.Y + wallDistance), Pb);
        path.AddArc(wallTop, b, -(b - a));
        path.CloseFigure();
        LinearGradientBrush fill(PointF(0, wallTop.Y),
                                 PointF(0, std::max(wallFloor.Y + wallFloor.Height, wallTop.Y + 1)), lighter, darker);
        fill.SetWrapMode(WrapModeTile);
        finish(path, fill);
    };
    // The flat side where the segment is cut out of the pie, an upright four-sided face between
    // the rim point and the centre axis.
    auto cut = [&](PointF P) {
        GraphicsPath path;
        PointF shape[] = {P, PointF(P.X, P.Y + distance), PointF(C.X, C.Y + distance), C};
        path.AddPolygon(shape, 4);
        SolidBrush fill(Color(segment.alpha, Color(Lighter(segment.colour, 120)).GetR(),
                              Color(Lighter(segment.colour, 120)).GetG(), Color(Lighter(segment.colour, 120)).GetB()));
        finish(path, fill);
    };
    auto CutPs = [&] { cut(Ps); };
    auto CutPe = [&] { cut(Pe); };

    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Crosses the right end: s 300 and e 400 put 300 to 360 on the far side and 0 to 40 on the
        // near one. The far wall must come before the near wall, and the top last, or hidden faces
        // would show through.
        if (s > 180 && s < 360 && e > 360 && e2 < 180) {
            if (mode == 2) {
                Floor(); wall(s, 360, Ps, P0); CutPe(); wall(0, e2, P0, Pe); CutPs(); Top();
            } else {
                Floor(); CutPs(); wall(s, 360, Ps, P0); CutPe(); wall(0, e2, P0, Pe); Top();
            }
        } else if (s >= 0 && s < 180 && e > 180 && e < 360) {
            // Crosses the left end: for 120 to 220 the far part, 180 to 220, goes before the near
            // part, 120 to 180.
            if (mode == 2) {
                Floor(); wall(180, e, P180, Pe); CutPs(); wall(s, 180, Ps, P180); CutPe(); Top();
            } else {
                Floor(); CutPe(); wall(180, e, P180, Pe); CutPs(); wall(s, 180, Ps, P180); Top();
            }
        } else if (s > 0 && s < 180 && e >= 360) {
            // Covers the whole far half: s 100 and e 400 give walls 180 to 360, 100 to 180 and 0
            // to 40.
            Floor(); wall(180, 360, P180, P0); wall(s, 180, Ps, P180); wall(0, e2, P0, Pe); CutPs(); CutPe(); Top();
        } else if (s >= 180 && s < 360 && e2 > 180) {
            // Covers the whole near half: s 270 and e 570 give e2 210, so the walls are 270 to
            // 360, 180 to 210 and, nearest, 0 to 180.
            Floor(); CutPs(); CutPe(); wall(s, 360, Ps, P0); wall(180, e2, P180, Pe); wall(0, 180, P0, P180); Top();
        } else if (mode == 2) {
            // From here on the wall is not split, and only the order of the faces depends on the
            // mode.
            Floor(); wall(s, e, Ps, Pe); CutPe(); CutPs(); Top();
        } else if (mode == 0) {
            // On the right side angles grow towards the viewer, so the start cut is the farther
            // one and goes before the wall. Mode 1 mirrors this for the left side.
            Floor(); CutPs(); wall(s, e, Ps, Pe); CutPe(); Top();
        } else if (mode == 1) {
            Floor(); CutPe(); wall(s, e, Ps, Pe); CutPs(); Top();
        } else {
            Floor(); CutPe(); CutPs(); wall(s, e, Ps, Pe); Top();
        }
        break;
    case 6:
        // Far part of a segment that covers the left side. For s 30 and e 290 the wall here is 180
        // to 290; mode 4 adds 30 to 180 and the top, once the segments between have been drawn.
        if (e2 > 270) {
            Floor(); wall(180, e2, P180, Pe); CutPe();
        } else if (e > 360) {
            Floor(); wall(180, 360, P180, P0); wall(0, e2, P0, Pe); CutPe();
        } else {
            Floor(); wall(180, e, P180, Pe); CutPe();
        }
        break;
    case 7:
        // Far part of a segment that covers the right side, so it is the start cut that shows: s
        // 200 gives a wall from 200 to 360.
        if (s > 90 && s < 180) {
            Floor(); wall(180, 360, P180, P0); wall(s, 180, Ps, P180); CutPs();
        } else if (s >= 180) {
            Floor(); wall(s, 360, Ps, P0); CutPs();
        }
        break;
    case 4:
        if (s > 180 && s < 360) {
            CutPs(); wall(s, 360, Ps, P0); wall(0, 180, P0, P180); Top();
        } else if (s >= 0 && s <= 90) {
            CutPs(); wall(s, 180, Ps, P180); Top();
        }
        break;
    case 5:
        // Near part with the end cut: s 200 and e 500 give e2 140 and a wall from 0 to 140.
        if (e2 > 90 && e2 < 180) {
            CutPe(); wall(0, e2, P0, Pe); Top();
        } else if (e2 >= 180) {
            CutPe(); wall(180, e2, P180, Pe); wall(0, 180, P0, P180); Top();
        }
        break;
    default:
        break;
    }
    return hit;
}

// Works from the back to the front: the segment spanning 270 first, then the sides, then the one
// spanning 90. It needs the angles from Compute_Angles, and leaves m_front and m_back behind for
// Hit_Pie.
void CPieChartWnd::Draw_Pie(Graphics &graphics, const CRect &client)
{
    m_front = m_back = -1;
    if (m_segments.empty())
        return;
    float o = m_apparentStart, t = 0, u = 0;
    for (auto &one : m_segments) {
        float S = one.second->apparentSweep;
        if (o >= 360)
            o -= 360;
        // A segment owns its start but not its end, so a boundary at exactly 90 belongs to one
        // segment only. The second test catches one that passes 360: o 300 and S 200 reach 140 a
        // turn on, beyond 90.
        if ((o <= 90 && 90 < o + S) || (o >= 90 && o + S - 360 > 90))
            m_front = one.first;
        if ((o <= 270 && 270 < o + S) || (o >= 270 && o + S - 360 > 270)) {
            m_back = one.first;
            // t is where the back segment starts, and the left walk counts down from it; u is
            // where it ends, and the right walk counts up from it.
            t = o;
            u = t + S;
        }
        o += S;
    }
    if (m_back < 0)
        return;
    PointF nowhere(-1e6f, -1e6f);
    bool left = true, right = true;
    // One segment spans both ends, so the others lie on a single side. Starting at 30 it covers
    // the left and the others are on the right; starting at 200 it is the reverse.
    if (m_front == m_back) {
        right = t <= 90 || t > 270;
        left = !right;
    }
    PieSegment &back = *At(m_back);
    if (m_front != m_back)
        Draw_Mode(&graphics, client, back, 2, t, nowhere);
    else
        Draw_Mode(&graphics, client, back, right ? 6 : 7, t, nowhere);
    if (m_front < 0)
        return;
    if (left)
        for (int index = Previous(m_back); index != m_front; index = Previous(index)) {
            // Subtracted before the call because t must be the start of the segment drawn; on the
            // right, u already is that start and grows afterwards.
            t -= At(index)->apparentSweep;
            Draw_Mode(&graphics, client, *At(index), 1, t, nowhere);
        }
    if (right)
        for (int index = Next(m_back); index != m_front; index = Next(index)) {
            if (u >= 360)
                u -= 360;
            Draw_Mode(&graphics, client, *At(index), 0, u, nowhere);
            u += At(index)->apparentSweep;
        }
    PieSegment &front = *At(m_front);
    // the walk round the right side ends a full turn on: the front segment's start
    if (u >= 360)
        u -= 360;
    if (m_front != m_back)
        Draw_Mode(&graphics, client, front, 3, u, nowhere);
    else if (right)
        Draw_Mode(&graphics, client, front, 4, u, nowhere);
    else
        Draw_Mode(&graphics, client, front, 5, u - front.apparentSweep, nowhere);
}

// Tests nearer faces before farther ones, so where segments overlap the one in front wins. It
// relies on m_front and m_back from the last Draw_Pie. The segment found is marked as selected;
// the marks of the others are left alone.
bool CPieChartWnd::Hit_Pie(const CRect &client, PointF point)
{
    PieSegment *back = At(m_back);
    if (!back)
        return false;
    PieSegment *front = At(m_front);
    if (!front) {
        // no segment spans the front: the picture shows only the back one
        float start = m_apparentStart;
        for (auto &one : m_segments) {
            if (one.first == m_back)
                break;
            start += one.second->apparentSweep;
        }
        if (start >= 360)
            start -= 360;
        if (Draw_Mode(nullptr, client, *back, 2, start, point)) {
            back->selected = 1;
            return true;
        }
        return false;
    }
    float l = m_apparentStart;
    for (auto &one : m_segments) {
        if (one.first == m_front)
            break;
        l += one.second->apparentSweep;
    }
    if (l >= 360)
        l -= 360;
    float h = l + front->apparentSweep;
    // with two segments at the ends both sides are walked; one segment spanning both
    // ends has a single side, told by its start
    bool right = m_front != m_back || l <= 90 || l > 270;
    auto select = [](PieSegment &segment) {
        segment.selected = 1;
        return true;
    };
    int frontMode = m_front != m_back ? 3 : (right ? 4 : 5);
    if (Draw_Mode(nullptr, client, *front, frontMode, l, point))
        return select(*front);
    if (m_front != m_back) {
        // Clockwise from the front leads up the left side, hence mode 1, with h as the start of
        // each segment in turn.
        for (int index = Next(m_front); index != m_back; index = Next(index)) {
            if (h >= 360)
                h -= 360;
            if (Draw_Mode(nullptr, client, *At(index), 1, h, point))
                return select(*At(index));
            h += At(index)->apparentSweep;
        }
        for (int index = Previous(m_front); index != m_back; index = Previous(index)) {
            if (l < 0)
                l += 360;
            l -= At(index)->apparentSweep;
            if (Draw_Mode(nullptr, client, *At(index), 0, l, point))
                return select(*At(index));
        }
        if (h >= 360)
            h -= 360;
        // The left walk has carried h on to the start of the back segment, which is tested last,
        // in the mode it was painted with.
        if (Draw_Mode(nullptr, client, *back, 2, h, point))
            return select(*back);
        return false;
    }
    if (Draw_Mode(nullptr, client, *back, right ? 6 : 7, l, point))
        return select(*back);
    return false;
}
