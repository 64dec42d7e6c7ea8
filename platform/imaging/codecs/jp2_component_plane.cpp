// Maps image pixels onto component samples. A component subsampled by dx starts at grid
// column ceil(x0 / dx); image column X (on the reference grid) takes sample
// floor(X / dx) - that start, clamped to the samples present, which repeats each sample
// dx times as OpenJPEG's own tools do.
#include "jp2_component_plane.h"

#include <algorithm>

namespace imaging::jasper {
namespace {

// Fills map[i] for i in [0, count): the sample that image position `origin` + i uses.
void MapPositions(uint32_t *map, uint32_t count, uint64_t origin, uint32_t step,
                  uint64_t firstSample, uint32_t samples) {
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t grid = (origin + i) / step;
        uint64_t index = grid > firstSample ? grid - firstSample : 0;
        map[i] = static_cast<uint32_t>(std::min<uint64_t>(index, samples - 1));
    }
}

} // namespace

bool ComponentPlane::Init(const opj_image_t &image, const opj_image_comp_t &component,
                          uint32_t width, uint32_t height) {
    if (component.data == nullptr || component.w == 0 || component.h == 0 || component.dx == 0 ||
        component.dy == 0 || component.prec < 1 || component.prec > 31)
        return false;
    data_ = component.data;
    stride_ = component.w;
    width_ = width;
    rowOf_ = TryAllocate<uint32_t>(height);
    columnOf_ = TryAllocate<uint32_t>(width);
    if (!rowOf_ || !columnOf_)
        return false;
    MapPositions(columnOf_.get(), width, image.x0, component.dx, component.x0, component.w);
    MapPositions(rowOf_.get(), height, image.y0, component.dy, component.y0, component.h);

    maxValue_ = (int64_t{1} << component.prec) - 1;
    offset_ = component.sgnd ? int64_t{1} << (component.prec - 1) : 0;
    shift_ = component.prec > 16 ? component.prec - 16 : 0;
    return scale_.Init(static_cast<uint32_t>(maxValue_ >> shift_));
}

void ComponentPlane::Row8(uint32_t y, uint8_t *out) const {
    const int32_t *row = data_ + static_cast<size_t>(rowOf_[y]) * stride_;
    for (uint32_t x = 0; x < width_; ++x) {
        int64_t v = std::clamp<int64_t>(int64_t{row[columnOf_[x]]} + offset_, 0, maxValue_);
        out[x] = scale_(static_cast<uint32_t>(v >> shift_));
    }
}

} // namespace imaging::jasper
