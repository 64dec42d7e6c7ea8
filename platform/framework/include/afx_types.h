// Plain value types that the framework's classes and their callers share: command and
// resource numbers, colours, points, sizes and rectangles in the platform's shapes.
#ifndef TRIMORA_AFX_TYPES_H
#define TRIMORA_AFX_TYPES_H

#include <cstdint>

#include <QPoint>
#include <QRect>
#include <QSize>

using UINT = unsigned int;
using DWORD = uint32_t;
using COLORREF = uint32_t;

// A colour in the platform's byte order: red in the lowest byte.
constexpr COLORREF RGB(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr uint8_t GetRValue(COLORREF colour) {
    return colour & 0xFF;
}
constexpr uint8_t GetGValue(COLORREF colour) {
    return (colour >> 8) & 0xFF;
}
constexpr uint8_t GetBValue(COLORREF colour) {
    return (colour >> 16) & 0xFF;
}

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    QPoint ToQPoint() const { return {x, y}; }
    bool operator==(const CPoint &) const = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}
    bool operator==(const CSize &) const = default;
};

// A rectangle whose right and bottom edges lie just outside it, as the platform's
// rectangles are: the width is right - left.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    static CRect FromQRect(const QRect &rect) {
        return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
    }
    QRect ToQRect() const { return {left, top, Width(), Height()}; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    CPoint TopLeft() const { return {left, top}; }
    bool operator==(const CRect &) const = default;
};

#endif
