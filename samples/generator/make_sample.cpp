// Draws the bundled sample scan: an A4 page at 300 dpi, 1 bit, that looks like what a
// flatbed scanner leaves: a slightly skewed page of serif text, dark bands of uneven depth
// along the edges with a soft, noisy inner edge and a dark corner, and speckle. Every
// random choice comes from a fixed seed, so the same Qt and fonts give the same file.
//
//     make_sample OUT.bmp   raw 1-bit BMP (black at colour 0, 300 dpi)
//     make_sample OUT.png   the same page as a 24-bit PNG
//     make_sample --bands DIR
//                           test pages with known borders, for measuring border removal:
//                           NAME.bmp (the page) and NAME.border.bmp (black exactly where
//                           the page is dark because of the border) for each of ragged,
//                           wedge, skewed and uneven bands; photos and a box touch the bands
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508; // A4 at 300 dpi
constexpr uint32_t kPixelsPerMetre = 11811;  // 300 dpi

// splitmix64: small, fast and the same everywhere.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t state_;
};

QString Words(Random &random, int count) {
    static const QStringList vocabulary = {
        "scanning", "the",    "page",     "border",  "of",      "and",     "edge",
        "document", "light",  "shadow",   "paper",   "printed", "between", "margin",
        "which",    "lines",  "columns",  "records", "archive", "in",      "a",
        "text",     "letter", "register", "council", "minutes", "county",  "office",
        "was",      "to",     "from",     "with",    "each",    "year",    "copies",
        "reading",  "bound",  "volume",   "folio",   "entered", "clerk",   "public"};
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << vocabulary[random.Below(static_cast<int>(vocabulary.size()))];
    QString text = words.join(' ');
    text[0] = text[0].toUpper();
    return text + '.';
}

// The page's text, drawn in grey levels onto white, with a small skew.
QImage DrawText(Random &random) {
    QImage page(kWidth, kHeight, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(kWidth / 2.0, kHeight / 2.0);
    painter.rotate(0.35);
    painter.translate(-kWidth / 2.0, -kHeight / 2.0);
    painter.setPen(Qt::black);

    QFont title("DejaVu Serif");
    title.setPixelSize(75);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(300, 330, kWidth - 600, 120), Qt::AlignHCenter,
                     "Minutes of the Records Committee");

    QFont body("DejaVu Serif");
    body.setPixelSize(42); // 10 points at 300 dpi
    painter.setFont(body);
    const QRectF column(300, 520, kWidth - 600, kHeight - 900);
    double y = column.top();
    while (y < column.bottom() - 400) {
        QString paragraph;
        int sentences = 3 + random.Below(5);
        for (int s = 0; s < sentences; ++s)
            paragraph += Words(random, 6 + random.Below(14)) + ' ';
        QRectF bounds;
        painter.drawText(QRectF(column.left(), y, column.width(), column.bottom() - y),
                         Qt::TextWordWrap | Qt::AlignJustify, paragraph.trimmed(), &bounds);
        y += bounds.height() + 45;
    }
    painter.drawText(QRectF(0, kHeight - 330, kWidth, 60), Qt::AlignHCenter, "- 3 -");
    return page;
}

// How dark the scanner's shadow is at (x, y): 0 none, 1 full. The depth of each band
// wanders along its edge; its inner edge fades over a few pixels.
class Bands {
  public:
    explicit Bands(Random &random) {
        for (double &p : phases_)
            p = random.Uniform() * 6.283;
    }
    double Darkness(int x, int y) const {
        double left = 95 + 35 * std::sin(y / 700.0 + phases_[0]) + 10 * std::sin(y / 90.0);
        double right = 38 + 14 * std::sin(y / 500.0 + phases_[1]);
        double top = 70 + 25 * std::sin(x / 600.0 + phases_[2]);
        double bottom = 48 + 20 * std::sin(x / 450.0 + phases_[3]);
        // The bottom-left corner, where the lid did not close, is dark further in.
        double corner = 260 - std::hypot(x, kHeight - 1 - y) / 2.2;
        double inside = std::min(
            {x - left, kWidth - 1 - x - right, y - top, kHeight - 1 - y - bottom, -corner});
        return std::clamp(1.0 - inside / 14.0, 0.0, 1.0);
    }

  private:
    double phases_[4];
};

// Shadow, grain and speckle over the text, then a fixed threshold: 1 for black.
std::vector<uint8_t> Binarise(const QImage &text, Random &random) {
    Bands bands(random);
    std::vector<uint8_t> dark(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const uchar *grey = text.constScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            double level = grey[x] * (1.0 - 0.92 * bands.Darkness(x, y));
            level += (random.Uniform() - 0.5) * 90;
            dark[static_cast<size_t>(y) * kWidth + x] = level < 110;
        }
    }
    for (int speck = 0; speck < 1800; ++speck) {
        int cx = random.Below(kWidth), cy = random.Below(kHeight), size = 1 + random.Below(3);
        for (int y = cy; y < std::min(kHeight, cy + size); ++y)
            for (int x = cx; x < std::min(kWidth, cx + size); ++x)
                dark[static_cast<size_t>(y) * kWidth + x] = 1;
    }
    return dark;
}

void Put32(std::string &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A bottom-up 1-bit BMP with black at colour 0, as many scanners write it.
bool WriteBmp(const std::vector<uint8_t> &dark, const std::string &path) {
    const size_t stride = ((kWidth + 31) / 32) * 4;
    std::string bytes(14 + 40 + 8 + stride * kHeight, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    Put32(bytes, 10, 14 + 40 + 8);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, kWidth);
    Put32(bytes, 22, kHeight);
    bytes[26] = 1; // planes
    bytes[28] = 1; // bits per pixel
    Put32(bytes, 34, static_cast<uint32_t>(stride * kHeight));
    Put32(bytes, 38, kPixelsPerMetre);
    Put32(bytes, 42, kPixelsPerMetre);
    Put32(bytes, 46, 2);
    Put32(bytes, 50, 2);
    bytes[58] = bytes[59] = bytes[60] = static_cast<char>(255); // colour 1 white
    for (int y = 0; y < kHeight; ++y) {
        size_t row = 62 + static_cast<size_t>(kHeight - 1 - y) * stride;
        for (int x = 0; x < kWidth; ++x)
            if (!dark[static_cast<size_t>(y) * kWidth + x])
                bytes[row + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out && std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool WritePng(const std::vector<uint8_t> &dark, const std::string &path) {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] =
                dark[static_cast<size_t>(y) * kWidth + x] ? 0 : 255;
    }
    image.setDotsPerMeterX(kPixelsPerMetre);
    image.setDotsPerMeterY(kPixelsPerMetre);
    QString temporary = QString::fromStdString(path) + ".tmp";
    return image.save(temporary, "PNG") &&
           std::rename(temporary.toStdString().c_str(), path.c_str()) == 0;
}

// ----- pages with known borders ---------------------------------------------------------

// How deep the border reaches from each edge at a position along that edge.
struct BandShape {
    std::vector<double> top, bottom, left, right; // per column (top, bottom), per row
};

// A jagged edge: a slow wander plus a step of a few pixels at every position.
std::vector<double> Ragged(Random &random, int length, double base, double wander) {
    std::vector<double> depth(static_cast<size_t>(length));
    double slow = 0, jag = 0;
    for (int i = 0; i < length; ++i) {
        slow += (random.Uniform() - 0.5) * 2.0;
        slow = std::clamp(slow, -wander, wander);
        jag = 0.6 * jag + (random.Uniform() - 0.5) * 12.0;
        depth[static_cast<size_t>(i)] = std::max(0.0, base + slow + jag);
    }
    return depth;
}

std::vector<double> Linear(int length, double from, double to) {
    std::vector<double> depth(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        depth[static_cast<size_t>(i)] = from + (to - from) * i / (length - 1);
    return depth;
}

std::vector<double> Wavy(int length, double base, double amplitude, double period, double phase) {
    std::vector<double> depth(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        depth[static_cast<size_t>(i)] = base + amplitude * std::sin(i / period + phase);
    return depth;
}

BandShape ShapeFor(const std::string &name, Random &random) {
    BandShape shape;
    if (name == "ragged") {
        shape.top = Ragged(random, kWidth, 70, 30);
        shape.bottom = Ragged(random, kWidth, 55, 25);
        shape.left = Ragged(random, kHeight, 90, 40);
        shape.right = Ragged(random, kHeight, 45, 20);
    } else if (name == "wedge") {
        shape.top = Linear(kWidth, 30, 210);
        shape.bottom = Linear(kWidth, 120, 25);
        shape.left = Linear(kHeight, 20, 280);
        shape.right = Linear(kHeight, 160, 30);
    } else if (name == "skewed") { // a page lying 1.5 degrees off on a dark lid
        const double slope = std::tan(1.5 * 3.14159265358979 / 180);
        shape.top = Linear(kWidth, 40, 40 + slope * kWidth);
        shape.bottom = Linear(kWidth, 30 + slope * kWidth, 30);
        shape.left = Linear(kHeight, 35 + slope * kHeight, 35);
        shape.right = Linear(kHeight, 50, 50 + slope * kHeight);
    } else if (name == "bulging") { // a page bowed on the glass: wide waves
        shape.top = Wavy(kWidth, 60, 40, 300, 1.0);
        shape.bottom = Ragged(random, kWidth, 80, 35);
        shape.left = Wavy(kHeight, 70, 50, 400, 2.5);
        shape.right = Linear(kHeight, 120, 40);
    } else if (name == "cornered") { // deep bands meeting at the corners
        shape.top = Linear(kWidth, 150, 60);
        shape.bottom = Wavy(kWidth, 90, 35, 250, 0.2);
        shape.left = Ragged(random, kHeight, 110, 30);
        shape.right = Wavy(kHeight, 60, 30, 520, 3.1);
    } else { // uneven
        shape.top = Wavy(kWidth, 75, 30, 500, 0.4);
        shape.bottom = Wavy(kWidth, 60, 25, 380, 2.0);
        shape.left = Wavy(kHeight, 100, 45, 650, 1.1);
        shape.right = Wavy(kHeight, 45, 20, 420, 4.0);
    }
    return shape;
}

bool InBand(const BandShape &shape, int x, int y) {
    return y < shape.top[static_cast<size_t>(x)] ||
           kHeight - 1 - y < shape.bottom[static_cast<size_t>(x)] ||
           x < shape.left[static_cast<size_t>(y)] ||
           kWidth - 1 - x < shape.right[static_cast<size_t>(y)];
}

// A dark, grainy picture: about 60 % of its pixels dark.
void DrawPhoto(std::vector<uint8_t> &content, Random &random, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x)
            content[static_cast<size_t>(y) * kWidth + x] = random.Uniform() < 0.6;
}

void DrawBox(std::vector<uint8_t> &content, int x0, int y0, int x1, int y1, int thickness) {
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
            bool line = x < x0 + thickness || x >= x1 - thickness || y < y0 + thickness ||
                        y >= y1 - thickness;
            content[static_cast<size_t>(y) * kWidth + x] = line;
        }
}

bool WriteBandPage(const std::string &name, const std::string &folder, Random &random) {
    const BandShape shape = ShapeFor(name, random);
    QImage text = DrawText(random);
    std::vector<uint8_t> content(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const uchar *grey = text.constScanLine(y);
        for (int x = 0; x < kWidth; ++x)
            content[static_cast<size_t>(y) * kWidth + x] = grey[x] < 128;
    }
    // Pictures and a box that touch the band where it reaches deepest along them, in the
    // margins the text leaves free.
    auto deepest = [](const std::vector<double> &depth, int from, int to) {
        return static_cast<int>(*std::max_element(depth.begin() + from, depth.begin() + to));
    };
    if (name == "ragged" || name == "uneven")
        DrawPhoto(content, random, 1650, deepest(shape.top, 1650, 2200), 2200, 300);
    if (name == "wedge" || name == "uneven")
        DrawBox(content, deepest(shape.left, 2900, 3100), 2900, 700, 3100, 8);
    if (name == "skewed")
        DrawPhoto(content, random, 2200, 1400, kWidth - deepest(shape.right, 1400, 1900), 1900);
    if (name == "bulging") {
        DrawPhoto(content, random, deepest(shape.left, 1500, 2100), 1500, 300, 2100);
        DrawPhoto(content, random, 900, 3000, 1500, kHeight - deepest(shape.bottom, 900, 1500));
        DrawBox(content, 2200, 400, kWidth - deepest(shape.right, 400, 900), 900, 6);
    }
    if (name == "cornered") {
        DrawPhoto(content, random, deepest(shape.left, 0, 500), deepest(shape.top, 0, 400), 400,
                  500);
        DrawBox(content, 1000, 3100, 1700, kHeight - deepest(shape.bottom, 1000, 1700), 10);
        DrawPhoto(content, random, 2150, 2300, kWidth - deepest(shape.right, 2300, 2700), 2700);
    }
    std::vector<uint8_t> page(content.size()), border(content.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            border[i] = InBand(shape, x, y);
            page[i] = border[i] || content[i];
        }
    return WriteBmp(page, folder + "/" + name + ".bmp") &&
           WriteBmp(border, folder + "/" + name + ".border.bmp");
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_sample OUT.bmp|OUT.png | --bands DIR\n");
        return 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--bands") {
        if (QFontDatabase::families().filter("DejaVu Serif").isEmpty()) {
            std::fprintf(stderr, "make_sample: the DejaVu Serif font is missing\n");
            return 1;
        }
        Random random(0xB0DE125);
        for (const char *name : {"ragged", "wedge", "skewed", "uneven", "bulging", "cornered"}) {
            if (!WriteBandPage(name, argv[2], random)) {
                std::fprintf(stderr, "make_sample: cannot write %s/%s.bmp\n", argv[2], name);
                return 1;
            }
            std::printf("Wrote %s/%s.bmp and %s.border.bmp\n", argv[2], name, name);
        }
        return 0;
    }
    std::string path = argv[1];
    std::string extension = path.size() > 4 ? path.substr(path.size() - 4) : "";
    if (extension != ".bmp" && extension != ".png") {
        std::fprintf(stderr, "make_sample: %s: write .bmp or .png\n", path.c_str());
        return 2;
    }
    if (QFontDatabase::families().filter("DejaVu Serif").isEmpty()) {
        std::fprintf(stderr, "make_sample: the DejaVu Serif font is missing (fonts-dejavu-core)\n");
        return 1;
    }
    Random random(0x5CA11ED);
    QImage text = DrawText(random);
    std::vector<uint8_t> dark = Binarise(text, random);
    bool written = extension == ".bmp" ? WriteBmp(dark, path) : WritePng(dark, path);
    if (!written) {
        std::fprintf(stderr, "make_sample: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", path.c_str());
    return 0;
}
