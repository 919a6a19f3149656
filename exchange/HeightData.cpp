#include "exchange/HeightData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "scene/TextNumbers.h"
#include "scene/World.h"

namespace zq {
namespace {

bool ParseNumber(std::string_view s, double& out) {
    const auto v = FiniteNumber(s);
    if (v) out = *v;
    return v.has_value();
}

bool ParseWhole(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParsePair(std::string_view s, double& a, double& b) {
    const std::size_t comma = s.find(',');
    return comma != std::string_view::npos && ParseNumber(s.substr(0, comma), a) &&
           ParseNumber(s.substr(comma + 1), b);
}

// "1.5" rather than "1.500000": heights in messages read as typed.
std::string Metres(double v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, static_cast<float>(v));
    return std::string(text, r.ptr) + " m";
}

// Two source rows at most are held while the target rows walk down the
// source, so a raster far larger than the terrain is never read whole.
class RowCache {
public:
    RowCache(HeightSource& source) : source_(source) {
        for (Slot& s : slots_) {
            s.values.resize(static_cast<std::size_t>(source.Width));
            s.valid.resize(static_cast<std::size_t>(source.Width));
        }
    }

    // The row's values and validity; null, with `failure` set, when it cannot be read.
    std::pair<const double*, const uint8_t*> Get(int32_t row, Status& failure) {
        for (Slot& s : slots_)
            if (s.row == row) return {s.values.data(), s.valid.data()};
        Slot& s = slots_[next_];
        next_ = 1 - next_;
        s.row = -1;
        std::fill(s.valid.begin(), s.valid.end(), uint8_t{1});
        failure = source_.ReadRow(row, s.values.data(), s.valid.data());
        if (!failure) return {nullptr, nullptr};
        for (std::size_t c = 0; c < s.values.size(); ++c)
            if (!std::isfinite(s.values[c])) s.valid[c] = 0;
        s.row = row;
        return {s.values.data(), s.valid.data()};
    }

private:
    struct Slot {
        int32_t row = -1;
        std::vector<double> values;
        std::vector<uint8_t> valid;
    };
    HeightSource& source_;
    Slot slots_[2];
    int next_ = 0;
};

// Where target point i of n falls in a source of `size` samples: the first
// and the last target points sit on the source's edges.
double SourceCoordinate(int32_t i, int32_t n, int32_t size) {
    if (n <= 1 || size <= 1) return 0.0;
    if (n == size) return i;
    return static_cast<double>(i) * (size - 1) / (n - 1);
}

struct Grid {
    int32_t X = 0, Z = 0;
    std::vector<double> values;
    std::vector<uint8_t> valid;
};

// The source at the target's points. Bilinear weighs the four samples
// around a point by their distance, leaving out those without data (a point
// none of whose weighted samples has data has none either).
Status Resample(HeightSource& source, int32_t X, int32_t Z, Resampling how, Grid& out) {
    out.X = X;
    out.Z = Z;
    out.values.assign(static_cast<std::size_t>(X) * Z, 0.0);
    out.valid.assign(static_cast<std::size_t>(X) * Z, 0);
    RowCache cache(source);
    Status read;
    const int32_t W = source.Width, H = source.Height;
    for (int32_t r = 0; r < Z; ++r) {
        const double ys = SourceCoordinate(r, Z, H);
        if (how == Resampling::Nearest) {
            const int32_t y = std::min(static_cast<int32_t>(std::floor(ys + 0.5)), H - 1);
            const auto [v, ok0] = cache.Get(y, read);
            if (!read) return read;
            for (int32_t c = 0; c < X; ++c) {
                const int32_t x = std::min(static_cast<int32_t>(std::floor(SourceCoordinate(c, X, W) + 0.5)), W - 1);
                const std::size_t i = static_cast<std::size_t>(r) * X + c;
                out.values[i] = v[x];
                out.valid[i] = ok0[x];
            }
            continue;
        }
        const int32_t y0 = std::min(static_cast<int32_t>(std::floor(ys)), H - 1);
        const int32_t y1 = std::min(y0 + 1, H - 1);
        const double fy = ys - y0;
        const auto [v0, m0] = cache.Get(y0, read);
        if (!read) return read;
        const auto [v1, m1] = cache.Get(y1, read);
        if (!read) return read;
        for (int32_t c = 0; c < X; ++c) {
            const double xs = SourceCoordinate(c, X, W);
            const int32_t x0 = std::min(static_cast<int32_t>(std::floor(xs)), W - 1);
            const int32_t x1 = std::min(x0 + 1, W - 1);
            const double fx = xs - x0;
            const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const double s[4] = {v0[x0], v0[x1], v1[x0], v1[x1]};
            const uint8_t m[4] = {m0[x0], m0[x1], m1[x0], m1[x1]};
            double sum = 0.0, weight = 0.0;
            for (int k = 0; k < 4; ++k)
                if (w[k] > 0.0 && m[k]) {
                    sum += w[k] * s[k];
                    weight += w[k];
                }
            const std::size_t i = static_cast<std::size_t>(r) * X + c;
            if (weight > 0.0) {
                // A point on a sample (the grid kept at its size) is that sample exactly.
                out.values[i] = sum / weight;
                out.valid[i] = 1;
            }
        }
    }
    return {};
}

}  // namespace

bool ParseHeightsChoice(const std::string& text, HeightsChoice& out) {
    const std::string_view s(text);
    HeightsChoice c;
    if (s.starts_with("range:") || s.starts_with("fit:")) {
        c.Mode = s.starts_with("range:") ? HeightsMode::Range : HeightsMode::Fit;
        if (!ParsePair(s.substr(s.find(':') + 1), c.Min, c.Max)) return false;
    } else if (s == "metres" || s.starts_with("metres:")) {
        c.Mode = HeightsMode::Metres;
        if (s.size() > 6 && !ParseNumber(s.substr(7), c.Base)) return false;
    } else {
        return false;
    }
    out = c;
    return true;
}

bool ParseRawLayout(const std::string& text, RawLayout& out) {
    const std::string_view s(text);
    const std::size_t x = s.find('x'), colon = s.find(':');
    if (x == std::string_view::npos || colon == std::string_view::npos || colon < x) return false;
    RawLayout r;
    if (!ParseWhole(s.substr(0, x), r.Width) || !ParseWhole(s.substr(x + 1, colon - x - 1), r.Height)) return false;
    if (r.Width < 1 || r.Height < 1 || r.Width > 65536 || r.Height > 65536) return false;
    const std::string_view type = s.substr(colon + 1);
    if (type == "u16le")
        r.Sample = RawSample::U16LE;
    else if (type == "f32le")
        r.Sample = RawSample::F32LE;
    else
        return false;
    out = r;
    return true;
}

bool ParsePointsChoice(const std::string& text, int32_t& pointsX, int32_t& pointsZ) {
    const std::string_view s(text);
    const std::size_t x = s.find('x');
    int32_t a = 0, b = 0;
    if (x == std::string_view::npos) {
        if (!ParseWhole(s, a)) return false;
        b = a;
    } else if (!ParseWhole(s.substr(0, x), a) || !ParseWhole(s.substr(x + 1), b)) {
        return false;
    }
    if (a < 2 || b < 2 || a > kMaxPointsPerSide || b > kMaxPointsPerSide) return false;
    pointsX = a;
    pointsZ = b;
    return true;
}

Status GridSource::ReadRow(int32_t row, double* values, uint8_t* valid) {
    const std::size_t w = static_cast<std::size_t>(Width);
    if (row < 0 || row >= Height || Values.size() < w * static_cast<std::size_t>(Height))
        return Status::FileFailure("row " + std::to_string(row) + " is outside the grid");
    const float* v = Values.data() + static_cast<std::size_t>(row) * w;
    for (std::size_t c = 0; c < w; ++c) values[c] = v[c];
    if (!Valid.empty()) std::copy_n(Valid.data() + static_cast<std::size_t>(row) * w, w, valid);
    return {};
}

std::vector<std::string> HeightImportReport::Lines() const {
    std::vector<std::string> lines;
    if (Resampled)
        lines.push_back(std::to_string(SourceWidth) + " x " + std::to_string(SourceHeight) + " resampled to " +
                        std::to_string(PointsX) + " x " + std::to_string(PointsZ) + " points (" +
                        (Resample == Resampling::Bilinear ? "bilinear" : "nearest") + ")");
    const auto points = [](int64_t n, const char* what) {
        return std::to_string(n) + what + (n == 1 ? " point" : " points");
    };
    if (ClampedHigh > 0) lines.push_back(points(ClampedHigh, "") + " clamped to " + Metres(kHeightCeiling));
    if (ClampedLow > 0) lines.push_back(points(ClampedLow, "") + " clamped to " + Metres(kHeightFloorWater));
    if (NoData > 0)
        lines.push_back(points(NoData, " nodata") + " set to the lowest height, " + Metres(NoDataHeight));
    return lines;
}

void DefaultPoints(int32_t width, int32_t height, int32_t& pointsX, int32_t& pointsZ) {
    const int32_t longer = std::max(width, height);
    if (longer <= kMaxPointsPerSide) {
        pointsX = std::max(width, 2);
        pointsZ = std::max(height, 2);
        return;
    }
    const double scale = static_cast<double>(kMaxPointsPerSide) / longer;
    const auto side = [&](int32_t n) {
        if (n == longer) return kMaxPointsPerSide;
        return std::clamp(static_cast<int32_t>(std::lround(n * scale)), 2, kMaxPointsPerSide);
    };
    pointsX = side(width);
    pointsZ = side(height);
}

Status ImportHeightData(HeightSource& source, const HeightImportOptions& options, Terrain& terrain,
                        HeightImportReport& report) {
    HeightsChoice h = options.Heights;
    if (h.Mode == HeightsMode::Default) h.Mode = source.HasUnits ? HeightsMode::Metres : HeightsMode::Range;
    if (h.Mode == HeightsMode::Range && !source.HasRange)
        return Status::UsageMistake("a " + source.Kind +
                                    " has no fixed value range; give --heights fit:MIN,MAX or metres");
    if (h.Mode == HeightsMode::Metres && !source.HasUnits)
        return Status::UsageMistake("a " + source.Kind +
                                    " has no height units; give --heights range:MIN,MAX or fit:MIN,MAX");
    if (source.Width < 1 || source.Height < 1) return Status::FileFailure("it holds no heights");

    int32_t X = options.PointsX, Z = options.PointsZ;
    if (X < 2 || Z < 2) DefaultPoints(source.Width, source.Height, X, Z);
    X = std::min(X, kMaxPointsPerSide);
    Z = std::min(Z, kMaxPointsPerSide);
    Grid grid;
    if (Status resampled = Resample(source, X, Z, options.Resample, grid); !resampled) return resampled;

    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < grid.values.size(); ++i)
        if (grid.valid[i]) {
            lo = std::min(lo, grid.values[i]);
            hi = std::max(hi, grid.values[i]);
        }
    if (!(lo <= hi)) return Status::FileFailure("it holds no valid heights (every point is nodata)");

    // Each rule is a line a * value + b in double precision; metres are
    // shifted after their own conversion so the base is exact.
    double a = 1.0, b = 0.0;
    switch (h.Mode) {
        case HeightsMode::Range:
            a = (h.Max - h.Min) / (source.RangeMax - source.RangeMin);
            b = h.Min - source.RangeMin * a;
            break;
        case HeightsMode::Fit:
            a = hi > lo ? (h.Max - h.Min) / (hi - lo) : 0.0;
            b = h.Min - lo * a;
            break;
        case HeightsMode::Metres:
        case HeightsMode::Default:
            break;
    }
    // A negative scale turns the data's highest value into the lowest point.
    const double lowestMetres =
        std::min(lo * source.MetresScale + source.MetresOffset, hi * source.MetresScale + source.MetresOffset);
    const auto height = [&](double v) {
        if (h.Mode != HeightsMode::Metres) return a * v + b;
        return (v * source.MetresScale + source.MetresOffset) - lowestMetres + h.Base;
    };

    // Values whose every height overflows (an infinite offset, a scale or a
    // range beyond doubles) are no terrain, not a flat one at the ceiling;
    // found before the terrain is touched.
    bool converts = false;
    for (std::size_t i = 0; i < grid.values.size() && !converts; ++i)
        converts = grid.valid[i] && std::isfinite(height(grid.values[i]));
    if (!converts) return Status::FileFailure("it holds no valid heights (every height overflows in metres)");

    report = {};
    report.SourceWidth = source.Width;
    report.SourceHeight = source.Height;
    report.PointsX = X;
    report.PointsZ = Z;
    report.Resampled = X != source.Width || Z != source.Height;
    report.Resample = options.Resample;
    report.Mode = h.Mode;

    terrain.PointsX = X;
    terrain.PointsZ = Z;
    terrain.SpacingX = static_cast<float>(kTerrainSize / X);
    terrain.SpacingZ = static_cast<float>(kTerrainSize / Z);
    terrain.Heights.Allocate(X, Z);
    float lowest = kHeightCeiling;
    for (int32_t r = 0; r < Z; ++r) {
        float* out = terrain.Heights.Row(static_cast<std::size_t>(r));
        for (int32_t c = 0; c < X; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * X + c;
            if (!grid.valid[i]) continue;
            double v = height(grid.values[i]);
            if (!std::isfinite(v)) {
                grid.valid[i] = 0;  // a conversion that overflowed holds no height
                continue;
            }
            if (v > kHeightCeiling) {
                v = kHeightCeiling;
                ++report.ClampedHigh;
            } else if (v < kHeightFloorWater) {
                v = kHeightFloorWater;
                ++report.ClampedLow;
            }
            out[c] = static_cast<float>(v);
            lowest = std::min(lowest, out[c]);
        }
    }
    bool below = false;
    for (int32_t r = 0; r < Z; ++r) {
        float* out = terrain.Heights.Row(static_cast<std::size_t>(r));
        for (int32_t c = 0; c < X; ++c) {
            if (!grid.valid[static_cast<std::size_t>(r) * X + c]) {
                out[c] = lowest;
                ++report.NoData;
            }
            below = below || out[c] < 0.0f;
        }
    }
    report.NoDataHeight = lowest;
    terrain.WaterEnabled = below;
    return {};
}

bool FitImportGrid(ImportGrid& grid) {
    const int32_t W = grid.ImportPointsX, H = grid.ImportPointsZ;
    if (W <= kMaxPointsPerSide && H <= kMaxPointsPerSide) return false;
    GridSource source;
    source.Width = W;
    source.Height = H;
    source.Values.resize(static_cast<std::size_t>(W) * H);
    for (int32_t r = 0; r < H; ++r)
        std::copy_n(grid.ImportHeights.Row(static_cast<std::size_t>(r)), W,
                    source.Values.data() + static_cast<std::size_t>(r) * W);
    int32_t X = 0, Z = 0;
    DefaultPoints(W, H, X, Z);
    Grid out;
    if (!Resample(source, X, Z, Resampling::Bilinear, out)) return false;
    ImportGrid fitted;
    fitted.ImportPointsX = X;
    fitted.ImportPointsZ = Z;
    fitted.ImportHeights.Allocate(X, Z);
    for (int32_t r = 0; r < Z; ++r) {
        float* row = fitted.ImportHeights.Row(static_cast<std::size_t>(r));
        for (int32_t c = 0; c < X; ++c) row[c] = static_cast<float>(out.values[static_cast<std::size_t>(r) * X + c]);
    }
    grid = std::move(fitted);
    return true;
}

}  // namespace zq
