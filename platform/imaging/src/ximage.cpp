// The image object's storage: creation, copying, pixels, colour table, transparency,
// alpha plane, resolution and the error text. Decoding, DIB exchange, colour reduction
// and drawing live in files of their own.
#include "ximage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CxImage::CxImage(uint32_t imageType) : type_(imageType) {}

CxImage::CxImage(const char *path, uint32_t imageType) : type_(imageType) {
    Load(path, imageType);
}

CxImage::~CxImage() {
    FreePixels();
}

void CxImage::FreePixels() {
    std::free(pixels_);
    pixels_ = nullptr;
    std::free(alpha_);
    alpha_ = nullptr;
    width_ = height_ = bpp_ = stride_ = 0;
}

void CxImage::Clear() {
    FreePixels();
    transIndex_ = -1;
    transColorEnabled_ = false;
    alphaPalette_ = false;
    std::memset(palette_, 0, sizeof palette_);
}

void CxImage::SetLastError(const char *text) {
    if (text == nullptr) {
        lastError_[0] = '\0';
        return;
    }
    std::strncpy(lastError_, text, sizeof lastError_ - 1);
    lastError_[sizeof lastError_ - 1] = '\0';
}

uint8_t *CxImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imageType) {
    Clear();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        SetLastError(kCreateNoMemoryText);
        return nullptr;
    }
    if (width == 0 || height == 0) {
        SetLastError(kCreateZeroSizeText);
        return nullptr;
    }
    if (width > kMaxDimension || height > kMaxDimension ||
        static_cast<uint64_t>(width) * height > maxPixels_) {
        NoteRefusedSize(width, height);
        SetLastError(kCreateNoMemoryText);
        return nullptr;
    }
    uint32_t stride = DibStride(width, bpp);
    // Both factors are below 2^23 and 2^20, so the product fits in size_t on every
    // platform we build for; the check keeps that true if the caps ever grow.
    if (static_cast<uint64_t>(stride) * height > SIZE_MAX) {
        SetLastError(kCreateNoMemoryText);
        return nullptr;
    }
    pixels_ = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(stride) * height, 1));
    if (pixels_ == nullptr) {
        SetLastError(kCreateNoMemoryText);
        return nullptr;
    }
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    stride_ = stride;
    type_ = imageType;
    if (bpp <= 8)
        SetGrayPalette();
    return pixels_;
}

bool CxImage::Copy(const CxImage &source, bool copyPixels, bool /*copySelection*/, bool copyAlpha) {
    if (&source == this)
        return true;
    Clear();
    if (source.pixels_ != nullptr) {
        uint64_t savedCap = maxPixels_;
        maxPixels_ = UINT64_MAX; // the source already passed its own cap
        bool made = Create(source.width_, source.height_, source.bpp_, source.type_) != nullptr;
        maxPixels_ = savedCap;
        if (!made)
            return false;
        if (copyPixels)
            std::memcpy(pixels_, source.pixels_, source.GetSizeOfPixels());
        std::memcpy(palette_, source.palette_, sizeof palette_);
        if (copyAlpha && source.alpha_ != nullptr) {
            size_t bytes = static_cast<size_t>(width_) * height_;
            alpha_ = static_cast<uint8_t *>(std::malloc(bytes));
            if (alpha_ == nullptr) {
                SetLastError(kCreateNoMemoryText);
                return false;
            }
            std::memcpy(alpha_, source.alpha_, bytes);
        }
    }
    transIndex_ = source.transIndex_;
    transColor_ = source.transColor_;
    transColorEnabled_ = source.transColorEnabled_;
    alphaPalette_ = source.alphaPalette_;
    xDpi_ = source.xDpi_;
    yDpi_ = source.yDpi_;
    exactXDpi_ = source.exactXDpi_;
    exactYDpi_ = source.exactYDpi_;
    resolutionStated_ = source.resolutionStated_;
    orientation_ = source.orientation_;
    type_ = source.type_;
    numFrames_ = source.numFrames_;
    frameListCut_ = source.frameListCut_;
    std::memcpy(damageNote_, source.damageNote_, sizeof damageNote_);
    maxPixels_ = source.maxPixels_;
    std::memcpy(lastError_, source.lastError_, sizeof lastError_);
    return true;
}

void CxImage::NoteDamage(const char *text) {
    if (text == nullptr) {
        damageNote_[0] = '\0';
        return;
    }
    if (damageNote_[0] != '\0')
        return;
    std::strncpy(damageNote_, text, sizeof damageNote_ - 1);
    damageNote_[sizeof damageNote_ - 1] = '\0';
}

uint8_t *CxImage::GetRow(uint32_t y) {
    return pixels_ != nullptr && y < height_ ? pixels_ + static_cast<size_t>(y) * stride_ : nullptr;
}

const uint8_t *CxImage::GetRow(uint32_t y) const {
    return pixels_ != nullptr && y < height_ ? pixels_ + static_cast<size_t>(y) * stride_ : nullptr;
}

uint8_t CxImage::GetPixelIndex(uint32_t x, uint32_t y) const {
    const uint8_t *row = GetRow(y);
    if (row == nullptr || x >= width_)
        return 0;
    switch (bpp_) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8:
        return row[x];
    default:
        return 0;
    }
}

void CxImage::SetPixelIndex(uint32_t x, uint32_t y, uint8_t index) {
    uint8_t *row = GetRow(y);
    if (row == nullptr || x >= width_)
        return;
    switch (bpp_) {
    case 1: {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((index & 1) ? row[x >> 3] | mask : row[x >> 3] & ~mask);
        break;
    }
    case 4: {
        uint8_t &byte = row[x >> 1];
        byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F))
                       : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
        break;
    }
    case 8:
        row[x] = index;
        break;
    default:
        break;
    }
}

RGBQUAD CxImage::GetPixelColor(uint32_t x, uint32_t y) const {
    const uint8_t *row = GetRow(y);
    if (row == nullptr || x >= width_)
        return RGBQUAD{0, 0, 0, 0};
    if (bpp_ == 24) {
        const uint8_t *p = row + static_cast<size_t>(x) * 3;
        return RGBQUAD{p[0], p[1], p[2], 0};
    }
    return palette_[GetPixelIndex(x, y)];
}

void CxImage::SetPaletteColor(uint32_t index, RGBQUAD colour) {
    if (index < GetNumColors())
        palette_[index] = colour;
}

RGBQUAD CxImage::GetPaletteColor(uint32_t index) const {
    return index < GetNumColors() ? palette_[index] : RGBQUAD{0, 0, 0, 0};
}

void CxImage::SetGrayPalette() {
    uint32_t colours = GetNumColors();
    if (colours < 2)
        return;
    for (uint32_t i = 0; i < colours; ++i) {
        auto level = static_cast<uint8_t>(i * 255 / (colours - 1));
        palette_[i] = RGBQUAD{level, level, level, 0};
    }
}

bool CxImage::IsGrayScale() const {
    uint32_t colours = GetNumColors();
    if (colours == 0)
        return false;
    for (uint32_t i = 0; i < colours; ++i) {
        const RGBQUAD &c = palette_[i];
        if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue)
            return false;
        if (i > 0 && c.rgbRed < palette_[i - 1].rgbRed)
            return false;
    }
    return true;
}

void CxImage::SetTransColor(RGBQUAD colour) {
    colour.rgbReserved = 0;
    transColor_ = colour;
}

bool CxImage::IsTransparent() const {
    return (transIndex_ >= 0 && bpp_ <= 8) || (transColorEnabled_ && bpp_ == 24) ||
           alpha_ != nullptr || alphaPalette_;
}

bool CxImage::AlphaCreate() {
    if (alpha_ != nullptr)
        return true;
    if (pixels_ == nullptr)
        return false;
    size_t bytes = static_cast<size_t>(width_) * height_;
    alpha_ = static_cast<uint8_t *>(std::malloc(bytes));
    if (alpha_ == nullptr)
        return false;
    std::memset(alpha_, 255, bytes);
    return true;
}

void CxImage::AlphaDelete() {
    std::free(alpha_);
    alpha_ = nullptr;
}

uint8_t *CxImage::AlphaGetRow(uint32_t y) {
    return alpha_ != nullptr && y < height_ ? alpha_ + static_cast<size_t>(y) * width_ : nullptr;
}

const uint8_t *CxImage::AlphaGetRow(uint32_t y) const {
    return alpha_ != nullptr && y < height_ ? alpha_ + static_cast<size_t>(y) * width_ : nullptr;
}

void CxImage::SetXDPI(int32_t dpi) {
    xDpi_ = dpi < 1 ? kDefaultDpi : dpi;
    exactXDpi_ = xDpi_;
    resolutionStated_ = resolutionStated_ || dpi >= 1;
}

void CxImage::SetYDPI(int32_t dpi) {
    yDpi_ = dpi < 1 ? kDefaultDpi : dpi;
    exactYDpi_ = yDpi_;
    resolutionStated_ = resolutionStated_ || dpi >= 1;
}

void CxImage::SetExactResolution(double xDpi, double yDpi) {
    static constexpr double kMost = 1.0e6;
    auto whole = [](double dpi) {
        return dpi >= 0.5 && std::isfinite(dpi)
                   ? static_cast<int32_t>(std::lround(std::min(dpi, kMost)))
                   : 0;
    };
    SetXDPI(whole(xDpi));
    SetYDPI(whole(yDpi));
    if (whole(xDpi) > 0)
        exactXDpi_ = std::min(xDpi, kMost);
    if (whole(yDpi) > 0)
        exactYDpi_ = std::min(yDpi, kMost);
}

void CxImage::SetResolutionUnknown() {
    xDpi_ = yDpi_ = kDefaultDpi;
    exactXDpi_ = exactYDpi_ = kDefaultDpi;
    resolutionStated_ = false;
}
