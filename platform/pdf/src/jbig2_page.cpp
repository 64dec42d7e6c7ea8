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

void KeepError(void *data, const char *message, Jbig2Severity severity, uint32_t) {
    if (severity == JBIG2_SEVERITY_FATAL && data != nullptr)
        *static_cast<std::string *>(data) = message;
}

} // namespace

bool DecodeJbig2(const std::vector<uint8_t> &data, const std::vector<uint8_t> &globals,
                 uint32_t width, uint32_t height, std::vector<uint8_t> &rows, std::string &error) {
    const size_t rowBytes = (size_t{width} + 7) / 8;
    BudgetAllocator budget;
    budget.base = {Allocate, Free, Reallocate};
    // The decoders' budget: 256 MB beyond the page itself.
    budget.limit = 2 * rowBytes * height + (size_t{256} << 20);
    std::string message;
    Jbig2Allocator *allocator = &budget.base;

    Jbig2GlobalCtx *globalContext = nullptr;
    if (!globals.empty()) {
        Jbig2Ctx *context =
            jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, nullptr, KeepError, &message);
        if (context == nullptr) {
            error = "JBIG2: out of memory";
            return false;
        }
        if (jbig2_data_in(context, globals.data(), globals.size()) < 0) {
            jbig2_ctx_free(context);
            error = "JBIG2 globals: " + (message.empty() ? "damaged" : message);
            return false;
        }
        globalContext = jbig2_make_global_ctx(context);
    }
    Jbig2Ctx *context =
        jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, globalContext, KeepError, &message);
    if (context == nullptr) {
        if (globalContext != nullptr)
            jbig2_global_ctx_free(globalContext);
        error = "JBIG2: out of memory";
        return false;
    }
    bool ok =
        jbig2_data_in(context, data.data(), data.size()) >= 0 && jbig2_complete_page(context) >= 0;
    Jbig2Image *page = ok ? jbig2_page_out(context) : nullptr;
    if (page != nullptr) {
        rows.assign(rowBytes * height, 0);
        const uint32_t copyRows = std::min(height, page->height);
        const size_t copyBytes = std::min<size_t>(rowBytes, page->stride);
        for (uint32_t y = 0; y < copyRows; ++y)
            std::memcpy(rows.data() + y * rowBytes, page->data + size_t{y} * page->stride,
                        copyBytes);
        if (width % 8 != 0 && page->width >= width)
            for (uint32_t y = 0; y < copyRows; ++y)
                rows[y * rowBytes + rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
        jbig2_release_page(context, page);
    }
    jbig2_ctx_free(context);
    if (globalContext != nullptr)
        jbig2_global_ctx_free(globalContext);
    if (page == nullptr) {
        error = "JBIG2: " + (message.empty() ? std::string("no page could be decoded") : message);
        return false;
    }
    return true;
}

} // namespace pdf
