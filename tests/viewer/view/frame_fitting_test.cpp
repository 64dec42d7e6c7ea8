// Frame fitting: the client area fits the image plus 4 pixels while there is room inside
// the MDI area, the area bounds the frame otherwise, a strip's scroll bar gets room of
// its own, the frame never shrinks below its minimum size, and minimised or maximised
// frames keep their size.
#include <gtest/gtest.h>

#include "frame_fitting.h"

namespace {

// An MDI area at (100, 80) on the screen, 1000 × 600; a child frame whose border and
// caption add 10 × 36 pixels around its client area, placed at `childAt` in screen
// coordinates; a minimum frame of 120 × 60; scroll bars 16 pixels thick.
FrameFitGeometry Geometry(uint32_t imageWidth, uint32_t imageHeight, QPoint childAt) {
    FrameFitGeometry g;
    g.mdiArea = QRect(100, 80, 1000, 600);
    g.childClient = QRect(0, 0, 200, 150);
    g.childWindow = QRect(childAt, QSize(210, 186));
    g.imageWidth = imageWidth;
    g.imageHeight = imageHeight;
    g.minimumFrame = QSize(120, 60);
    g.horizontalBarHeight = 16;
    g.verticalBarWidth = 16;
    return g;
}

TEST(FrameFitting, SizesFromImageAndRoom) {
    // Room for the image: 1100 - 110 - 14 = 976 wide, 680 - 90 - 40 = 550 high.
    const QPoint nearCorner(110, 90);
    const struct {
        const char *what;
        uint32_t width, height;
        QPoint childAt;
        QSize clientWanted; // the requested outer size minus the frame's 10 × 36
    } cases[] = {
        {"small image, room to spare", 300, 200, nearCorner, {304, 204}},
        {"larger than the room: the frame ends at the area's edges",
         5000,
         4000,
         nearCorner,
         {980, 554}},
        {"exactly the room", 976, 550, nearCorner, {980, 554}},
        {"wider only: room for the horizontal bar below the image",
         2000,
         100,
         nearCorner,
         {980, 120}},
        {"taller only: room for the vertical bar beside the image",
         100,
         2000,
         nearCorner,
         {120, 554}},
        {"thin wide strip", 3000, 12, nearCorner, {980, 32}},
        {"thin tall strip: minimum width, vertical bar", 12, 3000, nearCorner, {110, 554}},
        {"tiny image: minimum width", 23, 42, nearCorner, {110, 46}},
        {"no room: the minimum frame", 300, 200, QPoint(1500, 900), {110, 24}},
        {"image wider than a signed int", 0x80000000u, 10, nearCorner, {980, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto size = FittedFrameSize(Geometry(c.width, c.height, c.childAt));
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width() - 10, c.clientWanted.width());
        EXPECT_EQ(size->height() - 36, c.clientWanted.height());
    }
}

TEST(FrameFitting, MinimisedOrMaximisedFramesKeepTheirSize) {
    for (auto [iconic, zoomed] : {std::pair{true, false}, {false, true}, {true, true}}) {
        FrameFitGeometry g = Geometry(300, 200, QPoint(110, 90));
        g.iconic = iconic;
        g.zoomed = zoomed;
        EXPECT_FALSE(FittedFrameSize(g).has_value()) << iconic << zoomed;
    }
}

} // namespace
