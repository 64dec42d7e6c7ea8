// Frame fitting arithmetic; see frame_fitting.h.
#include "frame_fitting.h"

#include <algorithm>

namespace {

// Sizes are worked out in 64 bits, so that huge images or far-off frames cannot overflow,
// and brought back into the range of a window size at the end.
int32_t Clamp(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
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
    // What the frame adds around the view's contents: borders, caption, the sunken edge.
    const int64_t extraW = int64_t{g.childWindow.width()} - g.childClient.width() + kFrameFitSlack;
    const int64_t extraH =
        int64_t{g.childWindow.height()} - g.childClient.height() + kFrameFitSlack;
    const int64_t roomW = Right(g.mdiArea) - g.childWindow.left() - extraW;
    const int64_t roomH = Bottom(g.mdiArea) - g.childWindow.top() - extraH;
    // The contents the minimum frame holds, however small the image.
    const int64_t leastW = g.minimumFrame.width() - extraW;
    const int64_t leastH = g.minimumFrame.height() - extraH;
    const int64_t imageW = g.imageWidth;
    const int64_t imageH = g.imageHeight;
    // A strip wider than the room gets a horizontal scroll bar, which is given room of
    // its own below the image rather than covering its last rows; likewise a vertical
    // one. One bar can call for the other, so the choice settles over a few rounds.
    bool horizontal = false;
    bool vertical = false;
    int64_t fitW = 0;
    int64_t fitH = 0;
    for (int round = 0; round < 3; ++round) {
        fitW = std::min(roomW, imageW + (vertical ? g.verticalBarWidth : 0));
        fitH = std::min(roomH, imageH + (horizontal ? g.horizontalBarHeight : 0));
        const int64_t shownW = std::max(fitW, leastW) - (vertical ? g.verticalBarWidth : 0);
        const int64_t shownH = std::max(fitH, leastH) - (horizontal ? g.horizontalBarHeight : 0);
        horizontal = shownW < imageW;
        vertical = shownH < imageH;
    }
    const int64_t width = std::max<int64_t>(fitW + extraW, g.minimumFrame.width());
    const int64_t height = std::max<int64_t>(fitH + extraH, g.minimumFrame.height());
    return QSize(Clamp(width), Clamp(height));
}
