// The GIF decoder (type code 2): walks the blocks of the file through giflib, draws image
// `frame` (0 = the first) onto the logical screen and counts the images. Frames are the
// file's images in order; each is shown alone on an otherwise transparent screen.
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "codecs.h"
#include "gif_frame_painter.h"
#include "gif_texts.h"

namespace imaging {
namespace {

// Counting stops here: every image descriptor costs giflib a little memory, and no real
// animation comes near this many frames.
constexpr uint32_t kMaxCountedFrames = 1u << 15;

struct MemoryReader {
    const uint8_t *data;
    size_t size;
    size_t position;
};

int ReadMemory(GifFileType *gif, GifByteType *buffer, int length) {
    auto *reader = static_cast<MemoryReader *>(gif->UserData);
    if (length <= 0 || reader->position >= reader->size)
        return 0;
    size_t n = std::min(static_cast<size_t>(length), reader->size - reader->position);
    std::memcpy(buffer, reader->data + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType *gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

bool HasGifSignature(const uint8_t *data, size_t size) {
    return data != nullptr && size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

// Skips the data blocks of an image that is not the one wanted, without decoding them.
bool SkipImageData(GifFileType *gif) {
    int codeSize = 0;
    GifByteType *block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// Reads one extension; a graphic control block sets the transparent index for the next
// image, a plain-text block is remembered because it cannot be drawn.
bool ReadExtension(GifFileType *gif, int &transparentIndex, bool &plainText) {
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparentIndex = control.TransparentColor;
    } else if (code == PLAINTEXT_EXT_FUNC_CODE) {
        plainText = true;
    }
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

struct Walk {
    uint32_t images = 0;  // image descriptors read
    bool painted = false; // the wanted frame is in the image
    bool failed = false;  // the wanted frame was found but could not be drawn
    int error = 0;        // giflib's code when the walk stopped on an error
};

Walk WalkBlocks(GifFileType *gif, CxImage &image, uint32_t frame) {
    Walk walk;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    bool plainText = false;
    while (walk.images < kMaxCountedFrames) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            walk.error = gif->Error;
            return walk;
        }
        if (type == TERMINATE_RECORD_TYPE)
            return walk;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif, transparentIndex, plainText)) {
                walk.error = gif->Error;
                return walk;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            walk.error = D_GIF_ERR_WRONG_RECORD;
            return walk;
        }
        bool wanted = walk.images == frame && !walk.painted;
        if (DGifGetImageHeader(gif) == GIF_ERROR) {
            // An image of no pixels has nothing to decode, whatever its data says.
            if (wanted && (gif->Image.Width == 0 || gif->Image.Height == 0)) {
                ++walk.images;
                walk.painted = gifframe::PaintEmptyScreen(gif, image);
                walk.failed = !walk.painted;
            }
            walk.error = gif->Error;
            return walk;
        }
        ++walk.images;
        if (wanted) {
            if (plainText) {
                image.SetLastError(kGifPlainTextText);
                walk.failed = true;
                return walk;
            }
            walk.painted = gifframe::PaintImage(gif, transparentIndex, image);
            if (!walk.painted) {
                walk.failed = true;
                return walk;
            }
        } else if (!SkipImageData(gif)) {
            walk.error = gif->Error;
            return walk;
        }
        transparentIndex = NO_TRANSPARENT_COLOR;
    }
    return walk;
}

} // namespace

bool DecodeGif(CxImage &image, const uint8_t *data, size_t size, uint32_t frame) {
    if (!HasGifSignature(data, size)) {
        image.SetLastError(GifErrorText(D_GIF_ERR_NOT_GIF_FILE));
        return false;
    }
    MemoryReader reader{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadMemory, &error));
    if (!gif) {
        image.SetLastError(GifErrorText(error));
        return false;
    }
    // The screen is what gets allocated: refuse a bomb before decoding anything.
    uint64_t screenPixels = uint64_t(gif->SWidth) * uint64_t(gif->SHeight);
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || screenPixels > image.GetMaxPixels()) {
        image.Create(static_cast<uint32_t>(std::max(gif->SWidth, 0)),
                     static_cast<uint32_t>(std::max(gif->SHeight, 0)), 8, CXIMAGE_FORMAT_GIF);
        if (image.GetLastError()[0] == '\0')
            image.SetLastError(kCreateNoMemoryText);
        return false;
    }

    Walk walk = WalkBlocks(gif.get(), image, frame);
    image.SetNumFrames(std::max<uint32_t>(walk.images, 1));
    if (walk.failed)
        return false;
    if (walk.painted) {
        image.SetType(CXIMAGE_FORMAT_GIF);
        return true;
    }
    // A well-formed file without any image is a screen with nothing drawn on it.
    if (walk.images == 0 && frame == 0 && walk.error == 0) {
        if (!gifframe::PaintEmptyScreen(gif.get(), image))
            return false;
        image.SetType(CXIMAGE_FORMAT_GIF);
        return true;
    }
    image.SetLastError(GifErrorText(walk.error != 0 ? walk.error : D_GIF_ERR_NO_IMAG_DSCR));
    return false;
}

} // namespace imaging
