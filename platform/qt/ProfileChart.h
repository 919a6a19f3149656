#pragma once

// The track profile as a chart: along the track's distance, the ground
// (filled), the band of the clearance threshold above it (shaded), the track
// line, and its tunnel stretches marked. Painted with QPainter, so the Track
// Profile window and `quarrex clearance --plot` draw the very same picture.

#include <QRect>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "editing/Clearance.h"

class QPainter;

namespace zq {

// The chart's scales over `area`: distance across, height up.
struct ProfileChartFrame {
    QRectF plot;  // the inner rectangle the lines are drawn in
    double alongMin = 0.0, alongMax = 1.0;
    double heightMin = 0.0, heightMax = 1.0;
    double X(double along) const;
    double Y(double height) const;
};

ProfileChartFrame ProfileChartFrameFor(const QRect& area, const std::vector<ProfilePoint>& profile, float threshold);

// The point nearest to picture column `x`, or -1 for an empty profile.
int ProfilePointAt(const ProfileChartFrame& frame, const std::vector<ProfilePoint>& profile, double x);

// The legend's entries in the order the chart shows them across its top:
// "Track", "Tunnel", "Ground", the threshold's band ("Within 2 m of the
// ground") when there is one, and "Envelope closer than 2 m" when the
// profile marks such a stretch.
QStringList ProfileLegend(const std::vector<ProfilePoint>& profile, float threshold);

// The height axis's title, drawn up its side.
inline constexpr const char* kProfileHeightAxis = "height (m)";

// Draws the whole chart into `area`: the legend across the top, the height
// axis with its unit on the left, the distance below; `highlight` (a point
// index, or -1) gets a marker line.
void PaintProfileChart(QPainter& p, const QRect& area, const std::vector<ProfilePoint>& profile, float threshold,
                       int highlight = -1);

// The chart drawn into a width x height picture, rows top first, 3 bytes
// (R, G, B) a pixel. Works without a window system (Qt's offscreen platform
// is started when no Qt application runs yet).
std::vector<uint8_t> ProfileChartPixels(const std::vector<ProfilePoint>& profile, float threshold, int width,
                                        int height);

// "Distance: 12.5 m" and so on, one line each, for the hover tip.
QString ProfilePointText(const ProfilePoint& point);

}  // namespace zq
