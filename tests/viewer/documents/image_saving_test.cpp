// Saving: formats from extensions and filters, the suggested name, round trips through
// every writer, and failing writes (missing folder, a folder in the way, a file that is
// not a regular file, a full disk) that leave the target as it was and say why.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "image_saving.h"
#include "test_data.h"

namespace {

using imaging::ImageFileFormat;
namespace fs = std::filesystem;

QString Q(const fs::path &path) {
    return QString::fromStdString(path.string());
}

std::unique_ptr<CxImage> Image(uint32_t bpp) {
    auto image = std::make_unique<CxImage>();
    EXPECT_NE(image->Create(48, 32, bpp, 0), nullptr);
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 48; ++x) {
            // 16-pixel blocks, so that JPEG's blocks each see one colour.
            const uint32_t block = (x / 16 + y / 16) % 3;
            if (bpp == 24) {
                uint8_t *p = image->GetRow(y) + 3 * x;
                p[0] = static_cast<uint8_t>(40 + 90 * block);
                p[1] = static_cast<uint8_t>(200 - 60 * block);
                p[2] = static_cast<uint8_t>(30 * block);
            } else {
                image->SetPixelIndex(x, y, block == 1 ? 1 : 0);
            }
        }
    }
    image->SetXDPI(300);
    image->SetYDPI(300);
    return image;
}

TEST(SaveFormats, FromExtensionsAndFilters) {
    const struct {
        const char *path;
        std::optional<ImageFileFormat> format;
        const char *completed; // under the TIFF filter
    } cases[] = {
        {"/a/b.png", ImageFileFormat::Png, "/a/b.png"},
        {"/a/b.TIF", ImageFileFormat::Tiff, "/a/b.TIF"},
        {"b.tiff", ImageFileFormat::Tiff, "b.tiff"},
        {"b.bmp", ImageFileFormat::Bmp, "b.bmp"},
        {"b.pbm", ImageFileFormat::Pnm, "b.pbm"},
        {"b.ppm", ImageFileFormat::Pnm, "b.ppm"},
        {"b.jpeg", ImageFileFormat::Jpeg, "b.jpeg"},
        {"scan", std::nullopt, "scan.tif"},
        {"scans.old/page", std::nullopt, "scans.old/page.tif"},
        {"page.gif", std::nullopt, "page.gif.tif"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SaveFormatForPath(c.path), c.format) << c.path;
        EXPECT_EQ(PathWithSaveExtension(c.path, ImageFileFormat::Tiff), c.completed);
    }
    EXPECT_EQ(SaveFilterList(),
              "PNG image (*.png);;TIFF image (*.tif *.tiff);;Windows bitmap (*.bmp);;"
              "Portable anymap (*.pnm *.pbm *.pgm *.ppm);;JPEG image (*.jpg *.jpeg)");
    for (const SaveFormat &entry : SaveFormats())
        EXPECT_EQ(FormatOfSaveFilter(SaveFilter(entry.format)), entry.format);
    EXPECT_EQ(FormatOfSaveFilter("All files (*)"), std::nullopt);
}

// A name whose extension asks for a format no writer writes is told apart from a name
// without one, and TIFF is offered under the same name with its extension replaced.
TEST(SaveFormats, NamesOfFormatsNotWritten) {
    const struct {
        const char *path;
        const char *unwritten; // the extension reported, "" for none
        const char *asTiff;
    } cases[] = {
        {"/a/page.gif", "gif", "/a/page.tif"},
        {"page.GIF", "gif", "page.tif"},
        {"scan.jp2", "jp2", "scan.tif"},
        {"scan.webp", "webp", "scan.tif"},
        {"notes.v2", "v2", "notes.tif"},
        {"page.png", "", "page.tif"},
        {"page.TIFF", "", "page.tif"},
        {"scan", "", "scan.tif"},
        {"scans.old/page", "", "scans.old/page.tif"},
        {"report.2024", "", "report.2024.tif"}, // digits alone are a part of the name
        {"a.verylongext", "", "a.verylongext.tif"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnwrittenExtension(c.path), QString(c.unwritten)) << c.path;
        EXPECT_EQ(PathAsTiff(c.path), QString(c.asTiff)) << c.path;
    }
    const QString question = UnwrittenFormatQuestion("/a/page.gif", "/a/page.tif", false);
    EXPECT_TRUE(question.contains(".gif")) << question.toStdString();
    EXPECT_TRUE(question.contains("\"page.tif\"")) << question.toStdString();
    EXPECT_FALSE(question.contains("replaced"));
    EXPECT_TRUE(UnwrittenFormatQuestion("/a/page.gif", "/a/page.tif", true).contains("replaced"));
}

TEST(SaveFormats, SuggestedNames) {
    const struct {
        const char *title;
        uint32_t bpp;
        const char *name;
    } cases[] = {
        {"Remove borders image", 1, "Remove borders image.tif"},
        {"Mono Image", 1, "Mono Image.tif"},
        {"page.png", 1, "page.tif"},
        {"photo.jpg", 24, "photo.jpg"},
        {"scan.PNG", 8, "scan.png"},
        {"icon.ico", 8, "icon.png"},
        {"report v1.2 final", 24, "report v1.2 final.png"},
        {"", 24, "image.png"},
        {"a/b.bmp", 24, "a_b.bmp"},
    };
    for (const auto &c : cases) {
        const auto image = Image(c.bpp);
        EXPECT_EQ(SuggestedSaveName(c.title, *image), c.name) << c.title;
    }
}

TEST(SaveImageFile, RoundTripThroughEveryWriter) {
    testsupport::TempDir dir;
    for (uint32_t bpp : {1u, 8u, 24u}) {
        const auto image = Image(bpp);
        for (const char *extension : {"png", "tif", "bmp", "pnm", "jpg"}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits as " << extension);
            const fs::path path = dir / ("out." + std::string(extension));
            QString message;
            ASSERT_TRUE(SaveImageFile(*image, Q(path), message)) << message.toStdString();
            CxImage back(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
            ASSERT_TRUE(back.IsValid()) << back.GetLastError();
            ASSERT_EQ(back.GetWidth(), 48u);
            ASSERT_EQ(back.GetHeight(), 32u);
            // JPEG is lossy, and its decoder blends colour across block edges: it is held
            // to a few units at the middle of each block; everything else is exact.
            const bool jpeg = std::string(extension) == "jpg";
            const int tolerance = jpeg ? 8 : 0;
            for (uint32_t y = 0; y < 32; ++y) {
                for (uint32_t x = 0; x < 48; ++x) {
                    if (jpeg && (x % 16 != 8 || y % 16 != 8))
                        continue;
                    const RGBQUAD a = image->GetPixelColor(x, y), b = back.GetPixelColor(x, y);
                    ASSERT_LE(std::abs(a.rgbRed - b.rgbRed), tolerance) << x << "," << y;
                    ASSERT_LE(std::abs(a.rgbGreen - b.rgbGreen), tolerance) << x << "," << y;
                    ASSERT_LE(std::abs(a.rgbBlue - b.rgbBlue), tolerance) << x << "," << y;
                }
            }
            if (std::string(extension) == "tif" && bpp == 1) {
                EXPECT_EQ(back.GetBpp(), 1u); // Group 4 keeps a scan 1 bit deep
            }
        }
    }
}

std::string Contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Everything in the folder, to see that no temporary file is left behind.
std::vector<std::string> Listing(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveImageFile, FailuresLeaveTheTargetAsItWasAndSayWhy) {
    testsupport::TempDir dir;
    const auto image = Image(24);
    // A folder in the way, with a file in it.
    fs::create_directory(dir / "folder.png");
    std::ofstream(dir / "folder.png" / "keep.txt") << "kept";
    // A named pipe, which a rename would replace by a plain file.
    ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
    const std::vector<std::string> before = Listing(dir.path());

    const struct {
        const char *what;
        fs::path target;
        const char *reason;
    } cases[] = {
        {"missing folder", dir / "missing" / "out.png", "No such file or directory"},
        {"folder in the way", dir / "folder.png", "folder"},
        {"not a regular file", dir / "pipe.bmp", "not a regular file"},
        {"unknown extension", dir / "out.xyz", "format is not known"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString message;
        EXPECT_FALSE(SaveImageFile(*image, Q(c.target), message));
        EXPECT_TRUE(message.startsWith("Cannot save " + Q(c.target))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_EQ(Listing(dir.path()), before);
    }
    EXPECT_EQ(Contents(dir / "folder.png" / "keep.txt"), "kept");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.bmp"));
}

// A disk that fills up while the file is written (a file-size limit stands in for it):
// the existing file keeps its bytes and no temporary file remains.
TEST(SaveImageFile, FullDiskKeepsTheExistingFile) {
    testsupport::TempDir dir;
    const fs::path target = dir / "page.bmp";
    std::ofstream(target) << "the picture saved before";
    auto big = std::make_unique<CxImage>();
    ASSERT_NE(big->Create(400, 400, 24, 0), nullptr); // 480 000 bytes of BMP

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    const bool saved_ok = SaveImageFile(*big, Q(target), message);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(saved_ok);
    EXPECT_TRUE(message.startsWith("Cannot save " + Q(target))) << message.toStdString();
    EXPECT_TRUE(message.contains("File too large")) << message.toStdString();
    EXPECT_EQ(Contents(target), "the picture saved before");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"page.bmp"});
}

} // namespace
