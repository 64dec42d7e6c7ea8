// The view's scales; see zoom_steps.h.
#include "zoom_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The steps people know from viewers of pages and pictures.
constexpr double kSteps[] = {0.05, 0.1, 0.125, 0.1667, 0.25, 0.3333, 0.5, 0.6667, 0.75, 1.0,
                             1.25, 1.5, 2.0,   3.0,    4.0,  6.0,    8.0, 12.0,   16.0};

// Scales closer than this count as one, so that a fitted 99.99 % steps in to 125 %, not
// to 100 %.
constexpr double kSameZoom = 1.001;

double Clamp(double zoom) {
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

} // namespace

double ZoomStepIn(double zoom) {
    for (double step : kSteps) {
        if (step > zoom * kSameZoom) {
            return step;
        }
    }
    return zoom;
}

double ZoomStepOut(double zoom) {
    for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) {
        if (*step * kSameZoom < zoom) {
            return *step;
        }
    }
    return zoom;
}

double FitPageZoom(QSize image, QSize area) {
    if (image.isEmpty() || area.isEmpty()) {
        return 1.0;
    }
    return Clamp(std::min(static_cast<double>(area.width()) / image.width(),
                          static_cast<double>(area.height()) / image.height()));
}

double FitWidthZoom(QSize image, QSize area, int barWidth) {
    if (image.isEmpty() || area.isEmpty()) {
        return 1.0;
    }
    const double zoom = static_cast<double>(area.width()) / image.width();
    if (ZoomedSize(image, zoom).height() <= area.height()) {
        return Clamp(zoom);
    }
    return Clamp(static_cast<double>(std::max(1, area.width() - barWidth)) / image.width());
}

QSize ZoomedSize(QSize image, double zoom) {
    // A hair below whole numbers so that 0.1 × 3000 is 300, not 299.99999 rounded down.
    const auto scaled = [zoom](int side) {
        return std::max(1, static_cast<int>(std::floor(side * zoom + 1e-6)));
    };
    return {scaled(image.width()), scaled(image.height())};
}

QString ZoomText(double zoom) {
    const double percent = std::round(zoom * 1000) / 10;
    return QString::number(percent, 'f', percent == std::floor(percent) ? 0 : 1) +
           QStringLiteral(" %");
}
