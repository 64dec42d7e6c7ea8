// The size a child frame asks for when a new image arrives: room inside the main window,
// the image's extent limited to it, and the frame's own borders and caption around it.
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
    QRect mainClient;  // the main window's whole client area (left and top 0)
    QRect mainWindow;  // the main window's outer rectangle, in screen coordinates
    QRect childWindow; // the child frame's outer rectangle, in screen coordinates
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    bool iconic = false; // minimised
    bool zoomed = false; // maximised
};

// Margin kept between the fitted frame and the main window's client edge.
inline constexpr int32_t kFrameFitMargin = 12;
// Extra client pixels around the image in each direction.
inline constexpr int32_t kFrameFitSlack = 4;

// The outer size the child frame requests (its position stays), or nothing when it is
// minimised or maximised and keeps its size. Signed 32-bit arithmetic with no lower bound:
// a frame with no room left asks for a size of zero or below, as computed.
std::optional<QSize> FittedFrameSize(const FrameFitGeometry &geometry);

#endif
