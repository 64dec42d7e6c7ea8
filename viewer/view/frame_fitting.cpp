// Frame fitting arithmetic; see frame_fitting.h.
#include "frame_fitting.h"

#include <algorithm>

namespace {

// Sums are formed in 64 bits and brought back to 32 by wrapping, as the 32-bit window
// system does, rather than by the undefined behaviour of a signed overflow.
int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int64_t Right(const QRect &r) {
    return static_cast<int64_t>(r.x()) + r.width();
}

int64_t Bottom(const QRect &r) {
    return static_cast<int64_t>(r.y()) + r.height();
}

} // namespace

std::optional<QSize> FittedFrameSize(const FrameFitGeometry &g) {
    if (g.iconic || g.zoomed)
        return std::nullopt;
    const int32_t roomW =
        Wrap(Right(g.mainClient) + g.mainWindow.left() - g.childWindow.left() - kFrameFitMargin);
    const int32_t roomH =
        Wrap(Bottom(g.mainClient) + g.mainWindow.top() - g.childWindow.top() - kFrameFitMargin);
    const int32_t fitW = std::min(roomW, static_cast<int32_t>(g.imageWidth));
    const int32_t fitH = std::min(roomH, static_cast<int32_t>(g.imageHeight));
    const int32_t width =
        Wrap(int64_t{fitW} + g.childWindow.width() - g.childClient.width() + kFrameFitSlack);
    const int32_t height =
        Wrap(int64_t{fitH} + g.childWindow.height() - g.childClient.height() + kFrameFitSlack);
    return QSize(width, height);
}
