// Frame fitting: the client area fits the image plus 4 pixels while there is room, the
// room bounds it otherwise (with no lower bound), and minimised or maximised frames keep
// their size.
#include <gtest/gtest.h>

#include "frame_fitting.h"

namespace {

// A main window at (100, 50) on the screen with a 1000 × 700 client area and an 8-pixel
// border (30-pixel caption); a child frame whose border and caption add 10 × 36 pixels
// around its client area, placed at `childAt` in screen coordinates.
FrameFitGeometry Geometry(uint32_t imageWidth, uint32_t imageHeight, QPoint childAt) {
    FrameFitGeometry g;
    g.mainClient = QRect(0, 0, 1000, 700);
    g.mainWindow = QRect(100, 50, 1016, 738);
    g.childClient = QRect(0, 0, 200, 150);
    g.childWindow = QRect(childAt, QSize(210, 186));
    g.imageWidth = imageWidth;
    g.imageHeight = imageHeight;
    return g;
}

TEST(FrameFitting, SizesFromImageAndRoom) {
    const QPoint nearCorner(110, 90); // room: 1000 + 100 - 110 - 12 = 978, 700 + 50 - 90 - 12 = 648
    const struct {
        const char *what;
        uint32_t width, height;
        QPoint childAt;
        QSize clientWanted; // the requested outer size minus the frame's 10 × 36
    } cases[] = {
        {"small image, room to spare", 300, 200, nearCorner, {304, 204}},
        {"larger than the room", 5000, 4000, nearCorner, {982, 652}},
        {"wider only", 2000, 100, nearCorner, {982, 104}},
        {"exactly the room", 978, 648, nearCorner, {982, 652}},
        {"room of zero", 300, 200, QPoint(1088, 738), {4, 4}},
        {"no room: no lower bound", 300, 200, QPoint(1500, 900), {-408, -158}},
        {"image wider than a signed int compares as negative",
         0x80000000u,
         10,
         nearCorner,
         {INT32_MIN + 4, 14}},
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
