// One decoded JPEG 2000 component seen at the size of the whole image: samples of any
// precision, signed or not, offset to be unsigned and scaled to 8 bits, and components
// stored at a coarser grid (subsampled by dx, dy) repeated to fill every pixel.
#ifndef TRIMORA_JP2_COMPONENT_PLANE_H
#define TRIMORA_JP2_COMPONENT_PLANE_H

#include <cstdint>
#include <memory>

#include <openjpeg.h>

#include "jasper_family.h"

namespace imaging::jasper {

class ComponentPlane {
  public:
    // False when the component is unusable (no data, zero size or step, precision outside
    // 1 to 31) or memory for the column map runs out.
    bool Init(const opj_image_t &image, const opj_image_comp_t &component, uint32_t width,
              uint32_t height);
    // The component's values for image row y (0 = top), one byte per pixel.
    void Row8(uint32_t y, uint8_t *out) const;

  private:
    const int32_t *data_ = nullptr;
    uint32_t stride_ = 0;
    uint32_t width_ = 0;
    std::unique_ptr<uint32_t[]> rowOf_;    // image row → component row
    std::unique_ptr<uint32_t[]> columnOf_; // image column → component column
    int64_t offset_ = 0;
    int64_t maxValue_ = 0;
    uint32_t shift_ = 0;
    SampleScaler scale_;
};

} // namespace imaging::jasper

#endif
