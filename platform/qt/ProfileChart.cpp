#include "platform/qt/ProfileChart.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <algorithm>
#include <cmath>

namespace zq {
namespace {

const QColor kBackground(250, 250, 246);
const QColor kGrid(215, 215, 205);
const QColor kGround(126, 102, 66);
const QColor kBand(230, 60, 40, 70);
const QColor kTrack(20, 60, 200);
const QColor kTunnel(0, 170, 190);
const QColor kEnvelope(235, 130, 0);
const QColor kInk(40, 40, 40);

// A tick step of 1, 2 or 5 times a power of ten giving about `ticks` ticks.
double NiceStep(double span, int ticks) {
    // The span must be above zero for the logarithm. A span of 100 with 8 ticks gives raw 12.5 and
    // power 10; 10 is too small, so the step is 20.
    const double raw = span / std::max(ticks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    // A raw step of 80 is more than 5 * 10, so it goes up to 100.
    return 10.0 * power;
}

// A legend entry: a line of `line` pixels in `colour`, or (line 0) a filled swatch.
struct LegendEntry {
    QString text;
    QColor colour;
    double line = 0.0;
};

std::vector<LegendEntry> LegendEntries(const std::vector<ProfilePoint>& profile, float threshold) {
    std::vector<LegendEntry> entries{{"Track", kTrack, 2.0}, {"Tunnel", kTunnel, 3.0}, {"Ground", kGround}};
    const QString metres = QString::number(static_cast<double>(threshold));
    if (threshold > 0.0f) entries.push_back({QString("Within %1 m of the ground").arg(metres), kBand});
    for (const ProfilePoint& point : profile)
        if (point.EnvelopeClose) {
            entries.push_back({QString("Envelope closer than %1 m").arg(metres), kEnvelope});
            break;
        }
    return entries;
}

}  // namespace

double ProfileChartFrame::X(double along) const {
    return plot.left() + (along - alongMin) / (alongMax - alongMin) * plot.width();
}

double ProfileChartFrame::Y(double height) const {
    // Pixel rows count downwards, so the height is taken off the bottom edge.
    return plot.bottom() - (height - heightMin) / (heightMax - heightMin) * plot.height();
}

ProfileChartFrame ProfileChartFrameFor(const QRect& area, const std::vector<ProfilePoint>& profile, float threshold) {
    ProfileChartFrame f;
    // Room for the height axis's title and numbers on the left, the legend
    // above and the distance scale below.
    f.plot = QRectF(area).adjusted(66, 26, -14, -34);
    double lo = 1e30, hi = -1e30;
    for (const ProfilePoint& p : profile) {
        lo = std::min(lo, static_cast<double>(p.Point.Position.y));
        hi = std::max(hi, static_cast<double>(p.Point.Position.y));
        if (p.Point.HasGround) {
            lo = std::min(lo, static_cast<double>(p.Point.Ground));
            hi = std::max(hi, static_cast<double>(p.Point.Ground) + std::max(threshold, 0.0f));
        }
        f.alongMax = std::max(f.alongMax, p.Along);
    }
    if (!(lo <= hi)) lo = 0.0, hi = 10.0;
    const double margin = std::max((hi - lo) * 0.05, 1.0);
    f.heightMin = lo - margin;
    f.heightMax = hi + margin;
    return f;
}

int ProfilePointAt(const ProfileChartFrame& frame, const std::vector<ProfilePoint>& profile, double x) {
    int best = -1;
    double bestDistance = 1e30;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const double d = std::fabs(frame.X(profile[i].Along) - x);
        // Strictly less, so of points equally near the first one wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void PaintProfileChart(QPainter& p, const QRect& area, const std::vector<ProfilePoint>& profile, float threshold,
                       int highlight) {
    const ProfileChartFrame f = ProfileChartFrameFor(area, profile, threshold);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, kBackground);

    // Grid and scales.
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const double heightStep = NiceStep(f.heightMax - f.heightMin, 6);
    for (double h = std::ceil(f.heightMin / heightStep) * heightStep; h <= f.heightMax; h += heightStep) {
        p.setPen(kGrid);
        p.drawLine(QPointF(f.plot.left(), f.Y(h)), QPointF(f.plot.right(), f.Y(h)));
        p.setPen(kInk);
        p.drawText(QRectF(area.left() + 14, f.Y(h) - 8, 48, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(h));
    }
    p.save();
    p.translate(area.left() + 2, f.plot.center().y());
    p.rotate(-90.0);
    p.drawText(QRectF(-f.plot.height() / 2, 0, f.plot.height(), 14), Qt::AlignCenter, kProfileHeightAxis);
    p.restore();
    const double alongStep = NiceStep(f.alongMax - f.alongMin, 8);
    for (double d = 0.0; d <= f.alongMax; d += alongStep) {
        p.setPen(kGrid);
        p.drawLine(QPointF(f.X(d), f.plot.top()), QPointF(f.X(d), f.plot.bottom()));
        p.setPen(kInk);
        p.drawText(QRectF(f.X(d) - 30, f.plot.bottom() + 2, 60, 16), Qt::AlignCenter, QString::number(d));
    }
    p.drawText(QRectF(f.plot.left(), f.plot.bottom() + 16, f.plot.width(), 16), Qt::AlignCenter,
               "distance along the track (m)");

    // Ground (filled) and the threshold band above it, run by run where there is ground.
    for (std::size_t i = 1; i < profile.size(); ++i) {
        const PointClearance &a = profile[i - 1].Point, &b = profile[i].Point;
        if (!a.HasGround || !b.HasGround) continue;
        const double xa = f.X(profile[i - 1].Along), xb = f.X(profile[i].Along);
        QPolygonF ground({{xa, f.Y(a.Ground)}, {xb, f.Y(b.Ground)}, {xb, f.plot.bottom()}, {xa, f.plot.bottom()}});
        p.setPen(Qt::NoPen);
        p.setBrush(kGround);
        p.drawPolygon(ground);
        if (threshold > 0.0f) {
            QPolygonF band({{xa, f.Y(a.Ground + threshold)}, {xb, f.Y(b.Ground + threshold)}, {xb, f.Y(b.Ground)},
                            {xa, f.Y(a.Ground)}});
            p.setBrush(kBand);
            p.drawPolygon(band);
        }
    }

    // The track, its tunnel stretches in their own colour with a mark below.
    for (std::size_t i = 1; i < profile.size(); ++i) {
        const PointClearance &a = profile[i - 1].Point, &b = profile[i].Point;
        const bool tunnel = (a.HasGround && a.Clearance < 0.0f) || (b.HasGround && b.Clearance < 0.0f);
        p.setPen(QPen(tunnel ? kTunnel : kTrack, tunnel ? 3.0 : 2.0));
        const QPointF pa(f.X(profile[i - 1].Along), f.Y(a.Position.y)), pb(f.X(profile[i].Along), f.Y(b.Position.y));
        p.drawLine(pa, pb);
        if (tunnel) {
            p.setPen(QPen(kTunnel, 5.0));
            p.drawLine(QPointF(pa.x(), f.plot.bottom() - 3), QPointF(pb.x(), f.plot.bottom() - 3));
        }
        // Where the train's envelope comes closer than the threshold: a mark
        // of its own above the tunnels' row.
        if (profile[i - 1].EnvelopeClose || profile[i].EnvelopeClose) {
            p.setPen(QPen(kEnvelope, 5.0));
            p.drawLine(QPointF(pa.x(), f.plot.bottom() - 9), QPointF(pb.x(), f.plot.bottom() - 9));
        }
    }

    if (highlight >= 0 && highlight < static_cast<int>(profile.size())) {
        const double x = f.X(profile[static_cast<std::size_t>(highlight)].Along);
        p.setPen(QPen(kInk, 1.0, Qt::DashLine));
        p.drawLine(QPointF(x, f.plot.top()), QPointF(x, f.plot.bottom()));
    }
    p.setPen(kInk);
    p.setBrush(Qt::NoBrush);
    p.drawRect(f.plot);

    // The legend: a swatch drawn as the chart draws that thing, then its name.
    const QFontMetricsF metrics(font);
    double x = f.plot.left();
    const double y = area.top() + 6;
    for (const LegendEntry& entry : LegendEntries(profile, threshold)) {
        const QRectF swatch(x, y + 3, 18, 8);
        if (entry.line > 0.0) {
            p.setPen(QPen(entry.colour, entry.line));
            p.drawLine(QPointF(swatch.left(), swatch.center().y()), QPointF(swatch.right(), swatch.center().y()));
        } else {
            p.fillRect(swatch, entry.colour);
        }
        p.setPen(kInk);
        const double width = metrics.horizontalAdvance(entry.text);
        p.drawText(QRectF(swatch.right() + 4, y, width + 2, 14), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
        x = swatch.right() + 4 + width + 14;
    }
    p.restore();
}

QStringList ProfileLegend(const std::vector<ProfilePoint>& profile, float threshold) {
    QStringList legend;
    for (const LegendEntry& entry : LegendEntries(profile, threshold)) legend << entry.text;
    return legend;
}

std::vector<uint8_t> ProfileChartPixels(const std::vector<ProfilePoint>& profile, float threshold, int width,
                                        int height) {
    // Text needs a Qt application; a command-line tool has none of its own.
    if (!QGuiApplication::instance()) {
        // Qt keeps using argc and argv for as long as the application object lives, so they are
        // static.
        static int argc = 3;
        static char name[] = "quarrex", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        // Its chatter (no runtime folder and the like) is not the tool's output.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        new QGuiApplication(argc, argv);  // lives to the end of the process
    }
    QImage image(width, height, QImage::Format_RGB888);
    {
        // The painter must end before the pixels are read, hence the inner block.
        QPainter p(&image);
        PaintProfileChart(p, image.rect(), profile, threshold);
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // QImage pads each row to a multiple of four bytes, so rows are copied one at a time: a width
    // of 101 uses 303 of 304 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3, image.constScanLine(y),
                    static_cast<std::size_t>(width) * 3);
    return rgb;
}

QString ProfilePointText(const ProfilePoint& point) {
    const PointClearance& c = point.Point;
    QString text = QString("Distance: %1 m\nTrack: %2 m").arg(point.Along, 0, 'f', 1).arg(c.Position.y, 0, 'f', 2);
    if (c.HasGround)
        text += QString("\nGround: %1 m\nClearance: %2 m").arg(c.Ground, 0, 'f', 2).arg(c.Clearance, 0, 'f', 2);
    else
        text += "\nNo ground";
    if (point.HasEnvelope) text += QString("\nEnvelope clearance: %1 m").arg(point.EnvelopeClearance, 0, 'f', 2);
    return text;
}

}  // namespace zq
