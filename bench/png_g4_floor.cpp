// The floor of a colour page's way through the batch tool: decode each 24-bit PNG with
// libpng, turn each pixel black or white at one fixed level (the least any reduction to
// 1 bit does), and write it as a Group 4 TIFF with libtiff, with nothing else. bench/compare
// holds `trimora clean` on the same pages against this, in the same run.
//
//   png_g4_floor OUT_DIR PAGE.png...    writes OUT_DIR/PAGE.tif for each page
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>
#include <tiffio.h>

namespace {

struct Page {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rows; // packed 1-bit, 1 for black, rows padded to bytes
    size_t stride = 0;
};

// Decodes the PNG at `path` row by row into 8-bit RGB, keeping only the 1-bit rows.
bool DecodeToOneBit(const char *path, Page &page) {
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> rgb;
    bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        page.width = png_get_image_width(png, info);
        page.height = png_get_image_height(png, info);
        page.stride = (page.width + 7) / 8;
        page.rows.assign(page.stride * page.height, 0);
        rgb.resize(static_cast<size_t>(page.width) * 3);
        // Row by row, as the pages bench/compare writes are not interlaced.
        for (uint32_t y = 0; y < page.height; ++y) {
            png_read_row(png, rgb.data(), nullptr);
            uint8_t *out = page.rows.data() + y * page.stride;
            for (uint32_t x = 0; x < page.width; ++x) {
                const uint8_t *p = &rgb[3 * x];
                if (77 * p[0] + 150 * p[1] + 29 * p[2] < 128 * 256)
                    out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

bool WriteGroup4(const std::string &path, Page &page) {
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    bool ok = true;
    for (uint32_t y = 0; y < page.height && ok; ++y)
        ok = TIFFWriteScanline(tif, page.rows.data() + y * page.stride, y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_g4_floor OUT_DIR PAGE.png...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        Page page;
        const std::string target = (out / std::filesystem::path(argv[i]).stem()).string() + ".tif";
        if (!DecodeToOneBit(argv[i], page) || !WriteGroup4(target, page)) {
            std::fprintf(stderr, "png_g4_floor: %s failed\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
