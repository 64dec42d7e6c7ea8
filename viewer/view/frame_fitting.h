// The size a child frame asks for when a new image arrives: room inside the MDI area the
// child windows live in, the image's extent limited to it (with the scroll bars a strip
// needs counted in), the frame's own borders and caption around it, and never less than
// the smallest frame that still shows its title and buttons.
#ifndef TRIMORA_VIEWER_FRAME_FITTING_H
#define TRIMORA_VIEWER_FRAME_FITTING_H

#include <cstdint>
#include <optional>

#include <QRect>
#include <QSize>

// What the fitting reads. Rectangles are taken as Windows reads them, with the right and
// bottom edges exclusive: right = x() + width(), bottom = y() + height().
struct FrameFitGeometry {
    QRect childClient; // the child frame's client area (left and top 0)
    QRect mdiArea;     // the area the child frames live in, in screen coordinates
    QRect childWindow; // the child frame's outer rectangle, in screen coordinates
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    // The smallest outer size the frame can take: room for its title and buttons.
    QSize minimumFrame;
    // What a horizontal scroll bar takes from the client height, a vertical one from its
    // width.
    int32_t horizontalBarHeight = 0;
    int32_t verticalBarWidth = 0;
    bool iconic = false; // minimised
    bool zoomed = false; // maximised
};

// Extra client pixels around the image in each direction: the view's sunken edge.
inline constexpr int32_t kFrameFitSlack = 4;

// The outer size the child frame requests (its position stays), or nothing when it is
// minimised or maximised and keeps its size. The frame ends at the area's right and
// bottom edges at most, unless its minimum size takes it further.
std::optional<QSize> FittedFrameSize(const FrameFitGeometry &geometry);

#endif
