// Saving: the format named by the extension, BMP and PNM files read back with Qt's own
// readers (independent of our decoders) pixel for pixel and with their resolution, PBM
// polarity whichever way round the colour table is, multi-page TIFF, and the promise
// that a failed or abandoned write leaves an existing target byte for byte as it was
// with no temporary file behind.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "image_writer.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using imaging::ImageFileFormat;
using testsupport::ReadBytes;
using testsupport::TempDir;

TEST(ImageFormatForPathTest, MapsExtensionsCaseInsensitively) {
    const struct {
        const char *path;
        std::optional<ImageFileFormat> format;
    } cases[] = {
        {"page.png", ImageFileFormat::Png},
        {"PAGE.PNG", ImageFileFormat::Png},
        {"a.tif", ImageFileFormat::Tiff},
        {"a.Tiff", ImageFileFormat::Tiff},
        {"a.bmp", ImageFileFormat::Bmp},
        {"a.pbm", ImageFileFormat::Pnm},
        {"a.pgm", ImageFileFormat::Pnm},
        {"a.ppm", ImageFileFormat::Pnm},
        {"a.pnm", ImageFileFormat::Pnm},
        {"a.jpg", ImageFileFormat::Jpeg},
        {"a.JPEG", ImageFileFormat::Jpeg},
        {"scan.tar.bmp", ImageFileFormat::Bmp},
        {"a.gif", std::nullopt},
        {"noextension", std::nullopt},
        {"ends-in-dot.", std::nullopt},
        {"folder.png/file", std::nullopt},
        {"folder.d/file.png", ImageFileFormat::Png},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(imaging::ImageFormatForPath(c.path), c.format) << c.path;
}

// A small picture at the given depth whose pixels alternate between two colours in a
// pattern that shows rows and columns swapped or flipped.
void MakePicture(CxImage &image, uint32_t bpp, uint32_t width = 11, uint32_t height = 5) {
    ASSERT_NE(image.Create(width, height, bpp, 0), nullptr);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool on = (x * 3 + y * y) % 4 == 1;
            if (bpp == 24) {
                uint8_t *p = image.GetRow(y) + 3 * static_cast<size_t>(x);
                p[0] = on ? 30 : 200; // blue
                p[1] = on ? 20 : 190;
                p[2] = on ? 10 : 180;
            } else {
                image.SetPixelIndex(x, y, on ? 1 : 0);
            }
        }
    }
    if (bpp > 1 && bpp <= 8) {
        image.SetPaletteColor(0, MakeRGBQuad(180, 190, 200));
        image.SetPaletteColor(1, MakeRGBQuad(10, 20, 30));
    }
}

void ExpectSamePixels(const CxImage &image, const QImage &read) {
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.width(), static_cast<int>(image.GetWidth()));
    ASSERT_EQ(read.height(), static_cast<int>(image.GetHeight()));
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y);
            const QRgb got = read.pixel(static_cast<int>(x), static_cast<int>(y));
            ASSERT_EQ(qRed(got), c.rgbRed) << x << "," << y;
            ASSERT_EQ(qGreen(got), c.rgbGreen) << x << "," << y;
            ASSERT_EQ(qBlue(got), c.rgbBlue) << x << "," << y;
        }
    }
}

QImage ReadWithQt(const std::string &path) {
    return QImage(QString::fromStdString(path));
}

TEST(SaveImageTest, BmpReadsBackWithQtAtEveryDepthWithResolution) {
    TempDir dir;
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bpp);
        CxImage image;
        MakePicture(image, bpp);
        image.SetXDPI(300);
        image.SetYDPI(150);
        const std::string path = (dir / ("page" + std::to_string(bpp) + ".bmp")).string();
        std::string error;
        ASSERT_TRUE(imaging::SaveImage(image, path, error)) << error;
        const QImage read = ReadWithQt(path);
        ExpectSamePixels(image, read);
        EXPECT_EQ(read.dotsPerMeterX(), 11811);
        EXPECT_EQ(read.dotsPerMeterY(), 5906);
    }
}

TEST(SaveImageTest, PnmChoosesBitmapGreyOrColourAndReadsBackWithQt) {
    const struct {
        const char *what;
        uint32_t bpp;
        bool grey;
        const char *magic;
    } cases[] = {
        {"bitmap", 1, false, "P4"},         {"grey ramp", 8, true, "P5"},
        {"colour palette", 8, false, "P6"}, {"four-bit colour", 4, false, "P6"},
        {"true colour", 24, false, "P6"},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CxImage image;
        MakePicture(image, c.bpp);
        if (c.grey)
            image.SetGrayPalette();
        const std::string path = (dir / "page.pnm").string();
        std::string error;
        ASSERT_TRUE(imaging::SaveImage(image, path, error)) << error;
        const std::vector<uint8_t> bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.magic);
        ExpectSamePixels(image, ReadWithQt(path));
    }
}

// In PBM a set bit is black. Our 1-bit images may have black at either index, and may
// have odd colours that must be decided as the reduction to black and white would.
TEST(SaveImageTest, PbmBitsFollowTheColoursNotTheIndices) {
    const struct {
        const char *what;
        RGBQUAD zero, one;
    } tables[] = {
        {"black then white", MakeRGBQuad(0, 0, 0), MakeRGBQuad(255, 255, 255)},
        {"white then black", MakeRGBQuad(255, 255, 255), MakeRGBQuad(0, 0, 0)},
        {"dark red then light grey", MakeRGBQuad(200, 0, 0), MakeRGBQuad(200, 200, 200)},
        {"both light", MakeRGBQuad(255, 255, 255), MakeRGBQuad(128, 128, 127)},
        {"both dark", MakeRGBQuad(0, 0, 0), MakeRGBQuad(127, 128, 127)},
    };
    TempDir dir;
    for (const auto &t : tables) {
        SCOPED_TRACE(t.what);
        CxImage image;
        MakePicture(image, 1, 10, 3);
        image.SetPaletteColor(0, t.zero);
        image.SetPaletteColor(1, t.one);
        const std::string path = (dir / "page.pbm").string();
        std::string error;
        ASSERT_TRUE(imaging::SaveImage(image, path, error)) << error;
        const QImage read = ReadWithQt(path);
        ASSERT_EQ(read.width(), 10);
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < 10; ++x) {
                const RGBQUAD c = image.GetPixelColor(x, y);
                const bool dark = c.rgbRed + c.rgbGreen + c.rgbBlue < 383;
                EXPECT_EQ(qGray(read.pixel(static_cast<int>(x), static_cast<int>(y))),
                          dark ? 0 : 255)
                    << x << "," << y;
            }
        }
        // Two bytes per row of ten pixels, with the six fill bits clear.
        const std::vector<uint8_t> bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 6u);
        for (size_t row = 0; row < 3; ++row)
            EXPECT_EQ(bytes[bytes.size() - 6 + 2 * row + 1] & 0x3F, 0) << row;
    }
}

TEST(SaveImageTest, PngAndJpegAndTiffLoadBackThroughOurDecoders) {
    TempDir dir;
    const struct {
        const char *name;
        uint32_t bpp;
        uint32_t type;
        bool exact;
    } cases[] = {
        {"page.png", 1, CXIMAGE_FORMAT_PNG, true},   {"page24.png", 24, CXIMAGE_FORMAT_PNG, true},
        {"page.tif", 1, CXIMAGE_FORMAT_TIF, true},   {"page8.tiff", 8, CXIMAGE_FORMAT_TIF, true},
        {"page.jpg", 24, CXIMAGE_FORMAT_JPG, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        MakePicture(image, c.bpp, 64, 16);
        image.SetXDPI(300);
        image.SetYDPI(300);
        const std::string path = (dir / c.name).string();
        std::string error;
        ASSERT_TRUE(imaging::SaveImage(image, path, error)) << error;
        CxImage back(path.c_str(), c.type);
        ASSERT_TRUE(back.IsValid()) << back.GetLastError();
        EXPECT_EQ(back.GetType(), c.type);
        EXPECT_EQ(back.GetWidth(), 64u);
        EXPECT_EQ(back.GetXDPI(), 300);
        if (c.exact) {
            for (uint32_t y = 0; y < 16; ++y) {
                for (uint32_t x = 0; x < 64; ++x) {
                    const RGBQUAD got = back.GetPixelColor(x, y);
                    const RGBQUAD want = image.GetPixelColor(x, y);
                    ASSERT_EQ(std::memcmp(&got, &want, 3), 0) << x << "," << y;
                }
            }
        }
    }
}

TEST(SaveImageTest, WritesUsualPermissions) {
    TempDir dir;
    CxImage image;
    MakePicture(image, 1);
    const std::string path = (dir / "page.bmp").string();
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(image, path, error)) << error;
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// A file that is replaced keeps its owner's choice of permissions: a read-only, private
// or executable file stays so; a new file gets the usual ones (above).
TEST(SaveImageTest, ReplacingAFileKeepsItsPermissionBits) {
    for (const mode_t mode : {0444, 0640, 0600, 0755, 0664}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        CxImage image;
        MakePicture(image, 1);
        const std::string path = (dir / "page.png").string();
        std::ofstream(path, std::ios::binary) << "an older page";
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        std::string error;
        ASSERT_TRUE(imaging::SaveImage(image, path, error)) << error;
        struct stat info = {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_GT(info.st_size, 13); // the new picture, not the old bytes
    }
}

// The names in a folder, to show that no temporary file was left behind.
std::vector<std::string> Names(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string WriteOriginal(const TempDir &dir, const std::string &name) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << "the original contents";
    return path;
}

// Runs `write` with the process's file size limit at `limit` bytes, as if the disk
// filled up part-way.
template <typename Write> bool WithFileSizeLimit(rlim_t limit, Write write) {
    struct rlimit saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = limit;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    return ok;
}

TEST(AtomicWriteTest, AWriteThatFailsPartWayLeavesTheTargetAsItWas) {
    for (const char *name : {"page.bmp", "page.pbm", "page.png", "page.tif"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = WriteOriginal(dir, name);
        const std::vector<uint8_t> before = ReadBytes(path);
        CxImage image;
        MakePicture(image, 24, 600, 400); // far more than the limit below in every format
        // Noise, so that no compression brings it under the limit.
        uint32_t state = 1;
        for (uint32_t y = 0; y < 400; ++y)
            for (uint32_t i = 0; i < image.GetEffWidth(); ++i)
                image.GetRow(y)[i] =
                    static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
        std::string error;
        const bool saved =
            WithFileSizeLimit(4096, [&] { return imaging::SaveImage(image, path, error); });
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
    }
}

TEST(AtomicWriteTest, ATargetThatIsAFolderOrInAMissingFolderFailsCleanly) {
    TempDir dir;
    std::filesystem::create_directory(dir / "taken.png");
    CxImage image;
    MakePicture(image, 1);
    std::string error;
    EXPECT_FALSE(imaging::SaveImage(image, (dir / "taken.png").string(), error));
    EXPECT_NE(error.find("taken.png"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.png"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "taken.png"));
    error.clear();
    EXPECT_FALSE(imaging::SaveImage(image, (dir / "missing" / "page.png").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"taken.png"});
}

TEST(AtomicWriteTest, NothingToSaveOrAnUnknownExtensionWritesNothing) {
    TempDir dir;
    const std::string path = WriteOriginal(dir, "page.png");
    const std::vector<uint8_t> before = ReadBytes(path);
    CxImage empty;
    std::string error;
    EXPECT_FALSE(imaging::SaveImage(empty, path, error));
    EXPECT_FALSE(error.empty());
    CxImage image;
    MakePicture(image, 1);
    error.clear();
    EXPECT_FALSE(imaging::SaveImage(image, (dir / "page.xyz").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"page.png"});
}

TEST(AtomicWriteTest, AnUncommittedFileVanishesAndACommittedOneReplaces) {
    TempDir dir;
    const std::string path = WriteOriginal(dir, "out.txt");
    std::string error;
    {
        imaging::AtomicFile file;
        ASSERT_TRUE(file.Open(path, error)) << error;
        std::fputs("abandoned", file.stream());
        EXPECT_EQ(Names(dir.path()).size(), 2u); // the target and the temporary file
    }
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.txt"});
    const std::vector<uint8_t> kept = ReadBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the original contents");
    imaging::AtomicFile file;
    ASSERT_TRUE(file.Open(path, error)) << error;
    std::fputs("replaced", file.stream());
    ASSERT_TRUE(file.Commit(error)) << error;
    const std::vector<uint8_t> after = ReadBytes(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), "replaced");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(MultiPageTiffTest, WritesEveryPageAndCommitsAtTheEnd) {
    TempDir dir;
    const std::string path = WriteOriginal(dir, "batch.tif");
    const std::vector<uint8_t> before = ReadBytes(path);
    CxImage first, second;
    MakePicture(first, 1, 40, 10);
    MakePicture(second, 1, 24, 30);
    std::string error;
    imaging::MultiPageTiffWriter writer;
    ASSERT_TRUE(writer.Open(path, error)) << error;
    ASSERT_TRUE(writer.AddPage(first, error)) << error;
    ASSERT_TRUE(writer.AddPage(second, error)) << error;
    EXPECT_EQ(ReadBytes(path), before); // nothing replaced until the commit
    ASSERT_TRUE(writer.Commit(error)) << error;

    CxImage page(path.c_str(), CXIMAGE_FORMAT_TIF);
    ASSERT_TRUE(page.IsValid()) << page.GetLastError();
    EXPECT_EQ(page.GetNumFrames(), 2u);
    EXPECT_EQ(page.GetWidth(), 40u);
    CxImage last;
    ASSERT_TRUE(last.Load(path.c_str(), CXIMAGE_FORMAT_TIF, 1)) << last.GetLastError();
    EXPECT_EQ(last.GetWidth(), 24u);
    EXPECT_EQ(last.GetHeight(), 30u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"batch.tif"});
}

TEST(MultiPageTiffTest, AnAbandonedBatchLeavesTheTargetAsItWas) {
    TempDir dir;
    const std::string path = WriteOriginal(dir, "batch.tif");
    const std::vector<uint8_t> before = ReadBytes(path);
    CxImage page;
    MakePicture(page, 1);
    std::string error;
    {
        imaging::MultiPageTiffWriter writer;
        ASSERT_TRUE(writer.Open(path, error)) << error;
        ASSERT_TRUE(writer.AddPage(page, error)) << error;
        CxImage empty;
        EXPECT_FALSE(writer.AddPage(empty, error));
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"batch.tif"});
}

} // namespace
