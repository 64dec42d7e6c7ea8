// JBIG2 through jbig2dec; see jbig2_page.h.
#include "jbig2_page.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jbig2.h>
}

namespace pdf {
namespace {

// jbig2dec's allocator with a ceiling: each block carries its size in front of it.
struct BudgetAllocator {
    Jbig2Allocator base; // first, so jbig2dec's pointer is ours
    size_t used = 0;
    size_t limit = 0;
};

constexpr size_t kHeader = 16;

void *Allocate(Jbig2Allocator *allocator, size_t size) {
    auto *budget = reinterpret_cast<BudgetAllocator *>(allocator);
    if (size > budget->limit - budget->used)
        return nullptr;
    auto *block = static_cast<uint8_t *>(std::malloc(size + kHeader));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    budget->used += size;
    return block + kHeader;
}

void Free(Jbig2Allocator *allocator, void *pointer) {
    if (pointer == nullptr)
        return;
    auto *budget = reinterpret_cast<BudgetAllocator *>(allocator);
    uint8_t *block = static_cast<uint8_t *>(pointer) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    budget->used -= size;
    std::free(block);
}

void *Reallocate(Jbig2Allocator *allocator, void *pointer, size_t size) {
    if (pointer == nullptr)
        return Allocate(allocator, size);
    uint8_t *old = static_cast<uint8_t *>(pointer) - kHeader;
    size_t oldSize;
    std::memcpy(&oldSize, old, sizeof oldSize);
    void *fresh = Allocate(allocator, size);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, pointer, std::min(oldSize, size));
    Free(allocator, pointer);
    return fresh;
}

// jbig2dec goes on after most damage, with a warning, and gives a page with the damaged
// region left white or guessed; a fatal error ends the decoding.
struct Messages {
    std::string fatal;
    std::string warning; // the first
};

void KeepError(void *data, const char *message, Jbig2Severity severity, uint32_t) {
    auto *messages = static_cast<Messages *>(data);
    if (messages == nullptr || message == nullptr)
        return;
    if (severity == JBIG2_SEVERITY_FATAL)
        messages->fatal = message;
    else if (severity == JBIG2_SEVERITY_WARNING && messages->warning.empty())
        messages->warning = message;
}

uint32_t Read32(const uint8_t *p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Walks the segment headers of an embedded stream (T.88, 7.2) and says where the data ends
// inside a segment. jbig2dec waits for the rest of a segment that is cut short and then
// completes the page without it, saying nothing: a stream cut inside its region would give
// a blank page.
bool SegmentsAreWhole(const std::vector<uint8_t> &data, std::string &why) {
    size_t at = 0;
    const size_t size = data.size();
    auto cut = [&](uint32_t number) {
        why = "the data ends inside segment " + std::to_string(number);
        return false;
    };
    while (at < size) {
        // A line end or padding after the last segment is no segment.
        bool padding = size - at < 11;
        for (size_t i = at; padding && i < size; ++i)
            padding = data[i] == '\n' || data[i] == '\r' || data[i] == ' ' || data[i] == 0;
        if (padding)
            return true;
        if (size - at < 6)
            return cut(0);
        const uint32_t number = Read32(&data[at]);
        const uint8_t flags = data[at + 4];
        at += 5;
        uint64_t referred = data[at] >> 5;
        if (referred == 7) {
            if (size - at < 4)
                return cut(number);
            referred = Read32(&data[at]) & 0x1FFFFFFFu;
            at += 4 + (referred + 8) / 8;
        } else if (referred > 4) {
            why = "segment " + std::to_string(number) + " has a bad count of referred segments";
            return false;
        } else {
            at += 1;
        }
        const uint64_t numberSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        const uint64_t rest = referred * numberSize + ((flags & 0x40) ? 4 : 1) + 4;
        if (at > size || size - at < rest)
            return cut(number);
        at += static_cast<size_t>(rest);
        const uint32_t length = Read32(&data[at - 4]);
        const uint8_t type = flags & 0x3F;
        if (length == 0xFFFFFFFFu)
            return true; // an immediate region of unstated length: it runs to its end marker
        if (size - at < length)
            return cut(number);
        at += length;
        if (type == 51) // end of file
            return true;
    }
    return true;
}

} // namespace

bool DecodeJbig2(const std::vector<uint8_t> &data, const std::vector<uint8_t> &globals,
                 uint32_t width, uint32_t height, std::vector<uint8_t> &rows, std::string &error) {
    const size_t rowBytes = (size_t{width} + 7) / 8;
    std::string why;
    if (!SegmentsAreWhole(data, why)) {
        error = "JBIG2: " + why;
        return false;
    }
    BudgetAllocator budget;
    budget.base = {Allocate, Free, Reallocate};
    // The decoders' budget: 256 MB beyond the page itself.
    budget.limit = 2 * rowBytes * height + (size_t{256} << 20);
    Messages messages;
    Jbig2Allocator *allocator = &budget.base;

    Jbig2GlobalCtx *globalContext = nullptr;
    if (!globals.empty()) {
        Jbig2Ctx *context =
            jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, nullptr, KeepError, &messages);
        if (context == nullptr) {
            error = "JBIG2: out of memory";
            return false;
        }
        if (jbig2_data_in(context, globals.data(), globals.size()) < 0) {
            jbig2_ctx_free(context);
            error = "JBIG2 globals: " + (messages.fatal.empty() ? "damaged" : messages.fatal);
            return false;
        }
        globalContext = jbig2_make_global_ctx(context);
    }
    Jbig2Ctx *context =
        jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, globalContext, KeepError, &messages);
    if (context == nullptr) {
        if (globalContext != nullptr)
            jbig2_global_ctx_free(globalContext);
        error = "JBIG2: out of memory";
        return false;
    }
    bool ok =
        jbig2_data_in(context, data.data(), data.size()) >= 0 && jbig2_complete_page(context) >= 0;
    Jbig2Image *page = ok ? jbig2_page_out(context) : nullptr;
    bool whole = page != nullptr && page->width >= width && page->height >= height;
    if (page != nullptr && !whole && messages.warning.empty())
        messages.warning = "the page is " + std::to_string(page->width) + " x " +
                           std::to_string(page->height) + " pixels, the image " +
                           std::to_string(width) + " x " + std::to_string(height);
    if (page != nullptr && messages.warning.empty()) {
        rows.assign(rowBytes * height, 0);
        const uint32_t copyRows = std::min(height, page->height);
        const size_t copyBytes = std::min<size_t>(rowBytes, page->stride);
        for (uint32_t y = 0; y < copyRows; ++y)
            std::memcpy(rows.data() + y * rowBytes, page->data + size_t{y} * page->stride,
                        copyBytes);
        if (width % 8 != 0 && page->width >= width)
            for (uint32_t y = 0; y < copyRows; ++y)
                rows[y * rowBytes + rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    }
    if (page != nullptr)
        jbig2_release_page(context, page);
    jbig2_ctx_free(context);
    if (globalContext != nullptr)
        jbig2_global_ctx_free(globalContext);
    if (page == nullptr) {
        error = "JBIG2: " +
                (messages.fatal.empty() ? std::string("no page could be decoded") : messages.fatal);
        return false;
    }
    if (!messages.warning.empty()) {
        rows.clear();
        error = "JBIG2: the data is damaged (" + messages.warning + ")";
        return false;
    }
    return true;
}

} // namespace pdf
