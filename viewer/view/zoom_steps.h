// The image view's scales: the steps that zoom in and out walk, the scales that fit a
// page into a window or fit its width, and how a scale reads in the status bar.
#ifndef TRIMORA_VIEWER_ZOOM_STEPS_H
#define TRIMORA_VIEWER_ZOOM_STEPS_H

#include <QSize>
#include <QString>

// The smallest and largest scales the view shows.
inline constexpr double kMinZoom = 0.01;
inline constexpr double kMaxZoom = 16.0;

// The next step above `zoom`, or `zoom` itself at the top.
double ZoomStepIn(double zoom);
// The next step below `zoom`, or `zoom` itself at the bottom.
double ZoomStepOut(double zoom);

// The scale at which the whole image lies within `area`, with no scroll bar.
double FitPageZoom(QSize image, QSize area);
// The scale at which the image is as wide as `area`, less `barWidth` when it is then too
// tall for the area and needs its vertical scroll bar.
double FitWidthZoom(QSize image, QSize area, int barWidth);

// The image's size on screen at `zoom`: whole pixels, never more than the scale gives, and
// at least one.
QSize ZoomedSize(QSize image, double zoom);

// "100 %", "12.5 %", "33.3 %".
QString ZoomText(double zoom);

#endif
