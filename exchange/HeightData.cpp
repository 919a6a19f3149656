#include "exchange/HeightData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>

#include "scene/TextNumbers.h"
#include "scene/World.h"

namespace zq {
namespace {

bool ParseNumber(std::string_view s, double& out) {
    const auto v = FiniteNumber(s);
    if (v) out = *v;
    return v.has_value();
}

// A value beyond int32_t makes from_chars report an error, so it fails instead of wrapping.
// Negative numbers pass here; the callers apply their own lower limits.
bool ParseWhole(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParsePair(std::string_view s, double& a, double& b) {
    const std::size_t comma = s.find(',');
    return comma != std::string_view::npos && ParseNumber(s.substr(0, comma), a) && ParseNumber(s.substr(comma + 1), b);
}

// "1.5" rather than "1.500000": heights in messages read as typed.
std::string Metres(double v) {
    // Narrowing to float first gives the shortest digits that identify the float; 0.1f widened to
    // double would print a long tail. to_chars writes no terminator, hence the string is cut at
    // r.ptr.
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, static_cast<float>(v));
    return std::string(text, r.ptr) + " m";
}

// Two source rows at most are held while the target rows walk down the
// source, so a raster far larger than the terrain is never read whole.
class RowCache {
public:
    // Both slots are sized once from the source's width, and the source is held by reference, so
    // it must outlive the cache and keep its width.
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
        // -1 matches no requested row, so an unfilled slot is never taken for a hit.
        int32_t row = -1;
        std::vector<double> values;
        std::vector<uint8_t> valid;
    };
    HeightSource& source_;
    Slot slots_[2];
    // The slot to overwrite on the next miss, which is the one filled longer ago.
    int next_ = 0;
};

// Where target point i of n falls in the window: the first and the last
// target points sit on the window's edges (a whole source: on its first and
// last samples, exactly).
double SourceCoordinate(int32_t i, int32_t n, double start, double span) {
    if (n <= 1) return start;
    return start + static_cast<double>(i) * span / (n - 1);
}

// The two samples around coordinate s and the weight of the second; a
// coordinate within rounding of a sample is that sample alone.
void Around(double s, int32_t& i0, int32_t& i1, double& f) {
    i0 = static_cast<int32_t>(std::floor(s));
    f = s - i0;
    if (f < 1e-9) f = 0.0;
    if (f > 1.0 - 1e-9) {
        f = 0.0;
        ++i0;
    }
    i1 = f > 0.0 ? i0 + 1 : i0;
}

// How far the editor's own export may round a height beyond the world's
// limits (Terragen's steps are under a centimetre).
constexpr double kWorldRounding = 0.01;

// What a resampled point holds.
enum : uint8_t { kNoData = 0, kData = 1, kPadding = 2 };

struct Grid {
    int32_t X = 0, Z = 0;
    std::vector<double> values;
    std::vector<uint8_t> valid;  // kNoData, kData or kPadding
};

// The source at the target's points. Bilinear weighs the four samples
// around a point by their distance, leaving out those without data (a point
// none of whose weighted samples has data has none either); a point whose
// weighted samples all lie outside the source is padding.
Status Resample(HeightSource& source, const HeightWindow& window, Resampling how, Grid& out) {
    const int32_t X = window.PointsX, Z = window.PointsZ;
    out.X = X;
    out.Z = Z;
    out.values.assign(static_cast<std::size_t>(X) * Z, 0.0);
    out.valid.assign(static_cast<std::size_t>(X) * Z, kNoData);
    RowCache cache(source);
    Status read;
    const int32_t W = source.Width, H = source.Height;
    const auto inside = [](int32_t i, int32_t size) { return i >= 0 && i < size; };
    for (int32_t r = 0; r < Z; ++r) {
        const double ys = SourceCoordinate(r, Z, window.Y0, window.SpanY);
        int32_t y0 = 0, y1 = 0;
        double fy = 0.0;
        if (how == Resampling::Nearest) {
            y0 = y1 = static_cast<int32_t>(std::floor(ys + 0.5));
        } else {
            Around(ys, y0, y1, fy);
        }
        const double* v0 = nullptr;
        const double* v1 = nullptr;
        const uint8_t* m0 = nullptr;
        const uint8_t* m1 = nullptr;
        if (inside(y0, H)) {
            std::tie(v0, m0) = cache.Get(y0, read);
            if (!read) return read;
        }
        if (inside(y1, H)) {
            std::tie(v1, m1) = cache.Get(y1, read);
            if (!read) return read;
        }
        for (int32_t c = 0; c < X; ++c) {
            const double xs = SourceCoordinate(c, X, window.X0, window.SpanX);
            int32_t x0 = 0, x1 = 0;
            double fx = 0.0;
            if (how == Resampling::Nearest)
                x0 = x1 = static_cast<int32_t>(std::floor(xs + 0.5));
            else
                Around(xs, x0, x1, fx);
            const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const int32_t xi[4] = {x0, x1, x0, x1};
            const double* rows[4] = {v0, v0, v1, v1};
            const uint8_t* marks[4] = {m0, m0, m1, m1};
            double sum = 0.0, weight = 0.0;
            bool missing = false;
            for (int k = 0; k < 4; ++k) {
                if (w[k] <= 0.0 || !rows[k] || !inside(xi[k], W)) continue;  // padding
                if (marks[k][xi[k]]) {
                    sum += w[k] * rows[k][xi[k]];
                    weight += w[k];
                } else {
                    missing = true;
                }
            }
            const std::size_t i = static_cast<std::size_t>(r) * X + c;
            if (weight > 0.0) {
                // A point on a sample (the grid kept at its size) is that sample exactly.
                out.values[i] = sum / weight;
                out.valid[i] = kData;
            } else if (!missing) {
                out.valid[i] = kPadding;
            }
        }
    }
    return {};
}

// The area mean of the source samples under each target point's cell, each
// sample weighed by the part of it the cell covers (gdalwarp -r average):
// sample i covers coordinates i - 0.5 .. i + 0.5, point c's cell its
// coordinate +- half a step. Samples without data take no part; a cell
// wholly outside the source is padding. The source is read once, row by
// row, and only the rows some cell covers.
Status ResampleAverage(HeightSource& source, const HeightWindow& window, Grid& out) {
    const int32_t X = window.PointsX, Z = window.PointsZ;
    const int32_t W = source.Width, H = source.Height;
    out.X = X;
    out.Z = Z;
    out.values.assign(static_cast<std::size_t>(X) * Z, 0.0);
    out.valid.assign(static_cast<std::size_t>(X) * Z, kNoData);
    std::vector<double> weight(static_cast<std::size_t>(X) * Z, 0.0);
    std::vector<uint8_t> touched(static_cast<std::size_t>(X) * Z, 0);
    const double stepX = X > 1 ? window.SpanX / (X - 1) : 1.0, stepY = Z > 1 ? window.SpanY / (Z - 1) : 1.0;
    // The samples a cell covers along one axis, and how much of each.
    struct Cover {
        int32_t first = 0, last = -1;
        std::vector<double> part;
    };
    const auto covers = [](double centre, double step, int32_t size) {
        Cover c;
        const double a = centre - step / 2.0, b = centre + step / 2.0;
        c.first = std::max(static_cast<int32_t>(std::floor(a + 0.5)), 0);
        c.last = std::min(static_cast<int32_t>(std::ceil(b - 0.5)), size - 1);
        for (int32_t i = c.first; i <= c.last; ++i)
            c.part.push_back(std::max(0.0, std::min(b, i + 0.5) - std::max(a, i - 0.5)));
        return c;
    };
    std::vector<Cover> columns(static_cast<std::size_t>(X)), rows(static_cast<std::size_t>(Z));
    for (int32_t c = 0; c < X; ++c)
        columns[static_cast<std::size_t>(c)] = covers(SourceCoordinate(c, X, window.X0, window.SpanX), stepX, W);
    for (int32_t r = 0; r < Z; ++r)
        rows[static_cast<std::size_t>(r)] = covers(SourceCoordinate(r, Z, window.Y0, window.SpanY), stepY, H);
    // Source row y feeds the target rows whose cells cover it: a run that
    // moves down with y.
    std::vector<double> values(static_cast<std::size_t>(W));
    std::vector<uint8_t> valid(static_cast<std::size_t>(W));
    int32_t firstRow = 0;
    for (int32_t y = 0; y < H; ++y) {
        while (firstRow < Z && rows[static_cast<std::size_t>(firstRow)].last < y) ++firstRow;
        if (firstRow >= Z) break;
        if (rows[static_cast<std::size_t>(firstRow)].first > y) continue;  // above the window: not read
        std::fill(valid.begin(), valid.end(), uint8_t{1});
        if (Status read = source.ReadRow(y, values.data(), valid.data()); !read) return read;
        for (int32_t r = firstRow; r < Z && rows[static_cast<std::size_t>(r)].first <= y; ++r) {
            const Cover& rc = rows[static_cast<std::size_t>(r)];
            if (rc.last < y) continue;
            const double wy = rc.part[static_cast<std::size_t>(y - rc.first)];
            if (wy <= 0.0) continue;
            for (int32_t c = 0; c < X; ++c) {
                const Cover& cc = columns[static_cast<std::size_t>(c)];
                const std::size_t i = static_cast<std::size_t>(r) * X + c;
                for (int32_t x = cc.first; x <= cc.last; ++x) {
                    const double w = wy * cc.part[static_cast<std::size_t>(x - cc.first)];
                    if (w <= 0.0) continue;
                    touched[i] = 1;
                    if (!valid[static_cast<std::size_t>(x)] || !std::isfinite(values[static_cast<std::size_t>(x)]))
                        continue;
                    out.values[i] += w * values[static_cast<std::size_t>(x)];
                    weight[i] += w;
                }
            }
        }
    }
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        if (weight[i] > 0.0) {
            out.values[i] /= weight[i];
            out.valid[i] = kData;
        } else {
            out.values[i] = 0.0;
            out.valid[i] = touched[i] ? kNoData : kPadding;
        }
    }
    return {};
}

// Nodata points filled from the valid points around them: along the point's
// row and its column, the nearest valid point on each side; each line's
// estimate interpolates linearly between its two (one alone is taken as it
// is), and the two lines are weighed by how close their points are. A plane
// with a hole comes back as the plane. Padding is neither filled nor used.
// Returns how many points were filled.
int64_t FillNoData(Grid& g) {
    const int32_t X = g.X, Z = g.Z;
    const auto at = [X](int32_t c, int32_t r) { return static_cast<std::size_t>(r) * X + c; };
    std::vector<double> filled = g.values;
    std::vector<std::size_t> done;
    for (int32_t r = 0; r < Z; ++r)
        for (int32_t c = 0; c < X; ++c) {
            if (g.valid[at(c, r)] != kNoData) continue;
            double sum = 0.0, weight = 0.0;
            // Nearest valid point from (c, r) stepping by (dc, dr): its distance and value.
            const auto nearest = [&](int dc, int dr, int32_t& distance, double& value) {
                int32_t cc = c + dc, rr = r + dr;
                for (distance = 1; cc >= 0 && cc < X && rr >= 0 && rr < Z; ++distance, cc += dc, rr += dr) {
                    const uint8_t mark = g.valid[at(cc, rr)];
                    if (mark == kData) {
                        value = g.values[at(cc, rr)];
                        return true;
                    }
                    if (mark == kPadding) return false;
                }
                return false;
            };
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                int32_t d0 = 0, d1 = 0;
                double v0 = 0.0, v1 = 0.0;
                const bool a = nearest(-dc, -dr, d0, v0), b = nearest(dc, dr, d1, v1);
                if (a && b) {
                    const double w = 1.0 / (d0 + d1);
                    sum += w * (v0 * d1 + v1 * d0) / (d0 + d1);
                    weight += w;
                } else if (a || b) {
                    const double w = 0.25 / (a ? d0 : d1);  // one side only: a weaker guess
                    sum += w * (a ? v0 : v1);
                    weight += w;
                }
            }
            if (weight > 0.0) {
                filled[at(c, r)] = sum / weight;
                done.push_back(at(c, r));
            }
        }
    for (const std::size_t i : done) {
        g.values[i] = filled[i];
        g.valid[i] = kData;
    }
    return static_cast<int64_t>(done.size());
}

// Numbers in messages as a reader writes them: "0.125", "1400", "30".
std::string Short(double v, int digits = 4) {
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
    return std::string(text, r.ptr);
}

// "30 km", "850 m": a ground length.
std::string Ground(double metres) {
    if (metres >= 1000.0) return Short(metres / 1000.0, 3) + " km";
    return Short(metres, 3) + " m";
}

}  // namespace

bool ParseHeightsChoice(const std::string& text, HeightsChoice& out) {
    const std::string_view s(text);
    HeightsChoice c;
    c.VScale = out.VScale;
    if (s.starts_with("range:") || s.starts_with("fit:")) {
        c.Mode = s.starts_with("range:") ? HeightsMode::Range : HeightsMode::Fit;
        if (!ParsePair(s.substr(s.find(':') + 1), c.Min, c.Max)) return false;
    } else if (s == "metres:absolute") {
        c.Mode = HeightsMode::Metres;
        c.Absolute = true;
    } else if (s == "metres" || s.starts_with("metres:")) {
        c.Mode = HeightsMode::Metres;
        if (s.size() > 6 && !ParseNumber(s.substr(7), c.Base)) return false;
    } else {
        return false;
    }
    out = c;
    return true;
}

bool ParseExtentChoice(const std::string& text, ExtentMode& out) {
    if (text == "square")
        out = ExtentMode::Square;
    else if (text == "pad")
        out = ExtentMode::Pad;
    else if (text == "stretch")
        out = ExtentMode::Stretch;
    else if (text == "true")
        out = ExtentMode::True;
    else
        return false;
    return true;
}

bool ParseResampling(const std::string& text, Resampling& out) {
    if (text == "bilinear")
        out = Resampling::Bilinear;
    else if (text == "nearest")
        out = Resampling::Nearest;
    else if (text == "average")
        out = Resampling::Average;
    else
        return false;
    return true;
}

bool ParseCentre(const std::string& text, double& x, double& y) { return ParsePair(text, x, y); }

// In "1025x513:u16le" the x is at 4 and the colon at 8, so the height is the three characters from
// index 5. `out` is written only on success.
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

// A single number serves both sides. The outputs are set only after both sides pass the limits.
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

Status HeightSource::ReadPart(int32_t, int32_t, int32_t, int32_t, bool& taken) {
    taken = false;
    return {};
}

Status HeightSource::ReadWhole() { return {}; }

Status HeightSource::ChooseBand(int32_t band) {
    if (band == 1) return {};
    return Status::UsageMistake("it has one band, not a band " + std::to_string(band));
}

Result<SourceSurvey> SurveyHeightSource(HeightSource& source) {
    SourceSurvey survey;
    std::vector<double> values(static_cast<std::size_t>(std::max(source.Width, 0)));
    std::vector<uint8_t> valid(values.size());
    for (int32_t r = 0; r < source.Height; ++r) {
        std::fill(valid.begin(), valid.end(), uint8_t{1});
        if (Status read = source.ReadRow(r, values.data(), valid.data()); !read) return read;
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (!valid[c] || !std::isfinite(values[c])) continue;
            survey.Lowest = survey.Any ? std::min(survey.Lowest, values[c]) : values[c];
            survey.Highest = survey.Any ? std::max(survey.Highest, values[c]) : values[c];
            survey.Any = true;
        }
    }
    return survey;
}

HeightWindow PlanHeightWindow(const HeightSource& source, const HeightImportOptions& options) {
    HeightWindow w;
    w.Extent = options.Extent;
    // The editor's own export is a whole terrain: it comes back whole.
    if (w.Extent == ExtentMode::Default) w.Extent = source.WorldHeights ? ExtentMode::Stretch : ExtentMode::Square;
    const double W = std::max(source.Width, 1), H = std::max(source.Height, 1);
    if (w.Extent == ExtentMode::True) {
        // The world's square at the ground's own scale: the points 1024 m / N
        // apart, the first and last half a spacing inside the square's edges.
        double dx = options.PixelSize > 0.0 ? options.PixelSize : source.PixelSizeX;
        double dy = options.PixelSize > 0.0 ? options.PixelSize : source.PixelSizeY;
        if (!(dx > 0.0) || !std::isfinite(dx)) dx = dy > 0.0 && std::isfinite(dy) ? dy : 1.0;
        if (!(dy > 0.0) || !std::isfinite(dy)) dy = dx;
        w.MetresX = dx;
        w.MetresY = dy;
        w.PointsX = std::clamp(options.PointsX >= 2 ? options.PointsX : kMaxPointsPerSide, 2, kMaxPointsPerSide);
        w.PointsZ = std::clamp(options.PointsZ >= 2 ? options.PointsZ : kMaxPointsPerSide, 2, kMaxPointsPerSide);
        w.SamplesX = kTerrainSize / dx;
        w.SamplesY = kTerrainSize / dy;
        w.SpanX = kTerrainSize * (w.PointsX - 1) / w.PointsX / dx;
        w.SpanY = kTerrainSize * (w.PointsZ - 1) / w.PointsZ / dy;
        // The centre in sample coordinates (sample i's centre at i).
        // A part of the raster read: its place within the whole.
        const double px = source.Part ? source.PartX0 : 0.0, py = source.Part ? source.PartY0 : 0.0;
        const double WW = source.Part ? std::max(source.StoredWidth, 1) : W;
        const double HH = source.Part ? std::max(source.StoredHeight, 1) : H;
        double cx = (WW - 1.0) / 2.0 - px, cy = (HH - 1.0) / 2.0 - py;
        if (options.HasCentre && source.HasGeo && source.GeoDX != 0.0 && source.GeoDY != 0.0) {
            cx = (options.CentreX - source.GeoX0) / source.GeoDX - 0.5;
            cy = (options.CentreY - source.GeoY0) / source.GeoDY - 0.5;
        } else if (options.HasCentre) {
            // No geotransform: the centre counts samples from the north-west corner.
            cx = options.CentreX - 0.5 - px;
            cy = options.CentreY - 0.5 - py;
        }
        w.X0 = cx - w.SpanX / 2.0;
        w.Y0 = cy - w.SpanY / 2.0;
        return w;
    }
    w.SamplesX = W;
    w.SamplesY = H;
    if (w.Extent != ExtentMode::Stretch) {
        // The ground a sample covers on each axis; a source that does not
        // say has square samples.
        double dx = source.PixelSizeX, dy = source.PixelSizeY;
        if (!(dx > 0.0) || !std::isfinite(dx)) dx = dy > 0.0 && std::isfinite(dy) ? dy : 1.0;
        if (!(dy > 0.0) || !std::isfinite(dy)) dy = dx;
        const double side = w.Extent == ExtentMode::Square ? std::min(W * dx, H * dy) : std::max(W * dx, H * dy);
        // Whole samples where the sides meet them within rounding.
        const auto samples = [](double n) {
            const double whole = std::nearbyint(n);
            return std::abs(n - whole) < 1e-6 * std::max(1.0, n) ? whole : n;
        };
        w.SamplesX = std::max(samples(side / dx), 1.0);
        w.SamplesY = std::max(samples(side / dy), 1.0);
    }
    // Corner to corner: the first and last target points on the window's
    // first and last sample centres.
    w.X0 = (W - w.SamplesX) / 2.0;
    w.Y0 = (H - w.SamplesY) / 2.0;
    w.SpanX = w.SamplesX - 1.0;
    w.SpanY = w.SamplesY - 1.0;

    int32_t X = options.PointsX, Z = options.PointsZ;
    if (X < 2 || Z < 2) {
        // The window's samples, or its longer side 512 with the proportions kept.
        const double longer = std::max(w.SamplesX, w.SamplesY);
        const double scale = longer > kMaxPointsPerSide ? kMaxPointsPerSide / longer : 1.0;
        const auto count = [&](double n) {
            const double points =
                scale < 1.0 ? (n == longer ? kMaxPointsPerSide : std::round(n * scale)) : std::ceil(n - 1e-6);
            return static_cast<int32_t>(std::clamp(points, 2.0, double{kMaxPointsPerSide}));
        };
        X = count(w.SamplesX);
        Z = count(w.SamplesY);
    }
    w.PointsX = std::clamp(X, 2, kMaxPointsPerSide);
    w.PointsZ = std::clamp(Z, 2, kMaxPointsPerSide);
    return w;
}

Result<HeightMapping> PlanHeightMapping(const HeightSource& source, const HeightsChoice& choice, double lo, double hi) {
    HeightMapping m;
    HeightsChoice& h = m.Heights;
    h = choice;
    // A negative scale turns the data's highest value into the lowest point.
    const double lowMetres =
        std::min(lo * source.MetresScale + source.MetresOffset, hi * source.MetresScale + source.MetresOffset);
    const double highMetres =
        std::max(lo * source.MetresScale + source.MetresOffset, hi * source.MetresScale + source.MetresOffset);
    if (h.Mode == HeightsMode::Default) {
        m.ByDefault = true;
        h = HeightsChoice{};
        h.VScale = choice.VScale;
        if (!source.HasUnits) {
            // Pictures and 16-bit maps without units: their whole range is the world's.
            h.Mode = HeightsMode::Range;
        } else if (source.WorldHeights && lowMetres >= kHeightFloorWater - kWorldRounding &&
                   highMetres <= kHeightCeiling + kWorldRounding) {
            h.Mode = HeightsMode::Metres;
            h.Absolute = true;
            // The file's own rounding (Terragen's steps) at the world's
            // limits is no clamped point.
            m.Low = kHeightFloorWater;
            m.High = kHeightCeiling;
        } else if (h.Base + (highMetres - lowMetres) * h.VScale <= kHeightCeiling) {
            h.Mode = HeightsMode::Metres;
        } else {
            // Too high for the world: its shape kept, scaled down from the base up.
            h.Mode = HeightsMode::Fit;
            h.Min = h.Base;
            h.Max = kHeightCeiling;
        }
    }
    if (h.Mode == HeightsMode::Range && !source.HasRange)
        return Status::UsageMistake("a " + source.Kind +
                                    " has no fixed value range; give --heights fit:MIN,MAX or metres");
    if (h.Mode == HeightsMode::Metres && !source.HasUnits)
        return Status::UsageMistake("a " + source.Kind +
                                    " has no height units; give --heights range:MIN,MAX or fit:MIN,MAX");
    // Each rule is a line Scale * value + Offset in double precision; metres
    // are shifted after their own conversion so the base is exact.
    switch (h.Mode) {
        case HeightsMode::Range:
            m.Scale = (h.Max - h.Min) / (source.RangeMax - source.RangeMin);
            m.Offset = h.Min - source.RangeMin * m.Scale;
            break;
        case HeightsMode::Fit:
            m.Scale = hi > lo ? (h.Max - h.Min) / (hi - lo) : 0.0;
            m.Offset = h.Min - lo * m.Scale;
            // A fit reaches its ends exactly: what rounding puts beyond them
            // is no clamped point.
            m.Low = std::min(h.Min, h.Max);
            m.High = std::max(h.Min, h.Max);
            break;
        case HeightsMode::Metres:
        case HeightsMode::Default:
            // Exaggerated or flattened about sea level (absolute) or the base.
            m.Scale = source.MetresScale * h.VScale;
            m.Offset =
                h.Absolute ? source.MetresOffset * h.VScale : (source.MetresOffset - lowMetres) * h.VScale + h.Base;
            break;
    }
    return m;
}

std::string DescribeMapping(const HeightSource& source, const HeightMapping& m) {
    const HeightsChoice& h = m.Heights;
    const std::string ends = Short(h.Min) + "–" + Short(h.Max) + " m";
    switch (h.Mode) {
        case HeightsMode::Metres:
            return h.Absolute ? "heights in metres as they were written"
                              : "heights in metres, the lowest at " + Short(h.Base) + " m";
        case HeightsMode::Fit:
            if (source.HasUnits && source.MetresScale != 0.0)
                return "heights scaled by " + Short(std::abs(m.Scale / source.MetresScale), 3) + " to fit " + ends;
            return "heights fitted to " + ends;
        case HeightsMode::Range:
        case HeightsMode::Default:
            break;
    }
    return "the whole value range " + Short(source.RangeMin, 6) + "–" + Short(source.RangeMax, 6) + " mapped to " +
           ends;
}

std::string DescribeSource(const HeightSource& source, const SourceSurvey& survey) {
    std::string text = std::to_string(source.Width) + " × " + std::to_string(source.Height) + " samples";
    if (source.PixelSizeX > 0.0 && source.PixelSizeY > 0.0)
        text += ", " + Ground(source.Width * source.PixelSizeX) + " × " + Ground(source.Height * source.PixelSizeY);
    if (!survey.Any) return text + ", no heights";
    const double a = survey.Lowest * source.MetresScale + source.MetresOffset;
    const double b = survey.Highest * source.MetresScale + source.MetresOffset;
    if (source.HasUnits) return text + ", heights " + Short(std::min(a, b), 5) + "–" + Short(std::max(a, b), 5) + " m";
    text += ", values " + Short(survey.Lowest, 6) + "–" + Short(survey.Highest, 6);
    if (source.HasRange) text += " of " + Short(source.RangeMin, 6) + "–" + Short(source.RangeMax, 6);
    return text;
}

std::string NarrowRangeWarning(const HeightSource& source, double lo, double hi) {
    if (!source.HasRange || source.HasUnits || !(source.RangeMax > source.RangeMin)) return "";
    const double share = (hi - lo) / (source.RangeMax - source.RangeMin);
    if (!(share < 0.05)) return "";
    return "the data uses only " + Short(share * 100.0, 2) + " % of its value range (" + Short(lo, 6) + "–" +
           Short(hi, 6) + " of " + Short(source.RangeMin, 6) + "–" + Short(source.RangeMax, 6) +
           "), so the terrain comes out nearly flat; fit the lowest to the highest instead (--heights fit:-10,150)";
}

std::vector<std::string> HeightImportReport::Lines() const {
    std::vector<std::string> lines;
    const auto size = [](double x, double z) { return Short(x, 7) + " x " + Short(z, 7); };
    if (Bands > 1) lines.push_back("band " + std::to_string(Band) + " of " + std::to_string(Bands) + " read");
    const bool whole = Window.SamplesX == SourceWidth && Window.SamplesY == SourceHeight;
    if (!whole && Window.Extent == ExtentMode::Square)
        lines.push_back("the largest centred square taken: " + size(Window.SamplesX, Window.SamplesY) + " of " +
                        size(SourceWidth, SourceHeight) + " samples");
    if (Window.Extent == ExtentMode::True)
        lines.push_back("a 1024 m square at true scale: " + size(Window.SamplesX, Window.SamplesY) + " samples of " +
                        Short(Window.MetresX, 4) + " m, points " + Short(kTerrainSize / PointsX, 4) + " m apart");
    const char* how = Resample == Resampling::Average   ? "average"
                      : Resample == Resampling::Nearest ? "nearest"
                                                        : "bilinear";
    if (Resampled)
        lines.push_back(size(Window.SamplesX, Window.SamplesY) + " resampled to " + std::to_string(PointsX) + " x " +
                        std::to_string(PointsZ) + " points (" + how + ")");
    if (!Mapping.empty()) lines.push_back(Mapping);
    if (!Narrow.empty()) lines.push_back(Narrow);
    const auto points = [](int64_t n, const char* what) {
        return std::to_string(n) + what + (n == 1 ? " point" : " points");
    };
    if (ClampedHigh > 0) lines.push_back(points(ClampedHigh, "") + " clamped to " + Metres(kHeightCeiling));
    if (ClampedLow > 0) lines.push_back(points(ClampedLow, "") + " clamped to " + Metres(kHeightFloorWater));
    if (Filled > 0) lines.push_back(points(Filled, " nodata") + " filled from the points around them");
    if (NoData > 0) lines.push_back(points(NoData, " nodata") + " set to the lowest height, " + Metres(NoDataHeight));
    if (Padded > 0 && Window.Extent == ExtentMode::True)
        lines.push_back("the square runs past the source's edge: " + points(Padded, "") +
                        " padded with the lowest height, " + Metres(NoDataHeight));
    else if (Padded > 0)
        lines.push_back("the short side padded to a square with the lowest height, " + Metres(NoDataHeight) + " (" +
                        points(Padded, "") + ")");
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
    // The longer side is returned directly so that rounding cannot shift it. For 1030 x 880 the
    // other side is 880 * 512 / 1030 = 437.4, so 437; for 4000 x 3 it rounds to 0 and is raised to
    // 2.
    const auto side = [&](int32_t n) {
        if (n == longer) return kMaxPointsPerSide;
        return std::clamp(static_cast<int32_t>(std::lround(n * scale)), 2, kMaxPointsPerSide);
    };
    pointsX = side(width);
    pointsZ = side(height);
}

Status ImportHeightData(HeightSource& source, const HeightImportOptions& options, Terrain& terrain,
                        HeightImportReport& report) {
    // The rule is checked against the source before anything is read.
    if (Result<HeightMapping> rule = PlanHeightMapping(source, options.Heights, 0.0, 1.0); !rule) return rule.Error();
    if (source.Width < 1 || source.Height < 1) return Status::FileFailure("it holds no heights");

    if (options.Extent == ExtentMode::True && !(options.PixelSize > 0.0) && !(source.PixelSizeX > 0.0))
        return Status::UsageMistake("a " + source.Kind +
                                    " does not say how much ground a sample covers; give --pixel-size M for --extent "
                                    "true");
    // Whatever part the import read, the source reads whole again afterwards
    // (the dialog imports the same source again with another square).
    struct Whole {
        HeightSource& s;
        ~Whole() {
            if (s.Part) (void)s.ReadWhole();
        }
    } whole{source};
    HeightWindow window = PlanHeightWindow(source, options);
    if (window.Extent == ExtentMode::True) {
        // Only the square is read, at the raster's own resolution (a large
        // raster is otherwise read at a reduced size), with a margin for the
        // resampling's reach.
        const double fx = source.StoredWidth > 0 ? static_cast<double>(source.StoredWidth) / source.Width : 1.0;
        const double fy = source.StoredHeight > 0 ? static_cast<double>(source.StoredHeight) / source.Height : 1.0;
        const double stepX = window.PointsX > 1 ? window.SpanX / (window.PointsX - 1) : 1.0;
        const double stepY = window.PointsZ > 1 ? window.SpanY / (window.PointsZ - 1) : 1.0;
        const double x0 = (window.X0 - stepX / 2.0 - 2.0 + 0.5) * fx - 0.5,
                     x1 = (window.X0 + window.SpanX + stepX / 2.0 + 2.0 + 0.5) * fx - 0.5;
        const double y0 = (window.Y0 - stepY / 2.0 - 2.0 + 0.5) * fy - 0.5,
                     y1 = (window.Y0 + window.SpanY + stepY / 2.0 + 2.0 + 0.5) * fy - 0.5;
        const double WW = source.StoredWidth > 0 ? source.StoredWidth : source.Width;
        const double HH = source.StoredHeight > 0 ? source.StoredHeight : source.Height;
        const double a = std::clamp(std::floor(x0), 0.0, WW), b = std::clamp(std::ceil(x1) + 1.0, 0.0, WW);
        const double c = std::clamp(std::floor(y0), 0.0, HH), d = std::clamp(std::ceil(y1) + 1.0, 0.0, HH);
        if (b > a && d > c && std::isfinite(a + b + c + d)) {
            bool taken = false;
            if (Status part = source.ReadPart(static_cast<int32_t>(a), static_cast<int32_t>(c),
                                              static_cast<int32_t>(b - a), static_cast<int32_t>(d - c), taken);
                !part)
                return part;
            if (taken) window = PlanHeightWindow(source, options);
        }
    }
    const int32_t X = window.PointsX, Z = window.PointsZ;
    // A source at least twice as fine as the terrain is averaged: every
    // sample under a point counts, where bilinear would skip most of them.
    Resampling how = options.Resample;
    if (how == Resampling::Default) {
        const double stepX = X > 1 ? window.SpanX / (X - 1) : 1.0, stepY = Z > 1 ? window.SpanY / (Z - 1) : 1.0;
        how = stepX >= 2.0 && stepY >= 2.0 ? Resampling::Average : Resampling::Bilinear;
    }
    Grid grid;
    if (Status resampled =
            how == Resampling::Average ? ResampleAverage(source, window, grid) : Resample(source, window, how, grid);
        !resampled)
        return resampled;
    const int64_t filled = options.FillNoData ? FillNoData(grid) : 0;

    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < grid.values.size(); ++i)
        if (grid.valid[i] == kData) {
            lo = std::min(lo, grid.values[i]);
            hi = std::max(hi, grid.values[i]);
        }
    if (!(lo <= hi)) return Status::FileFailure("it holds no valid heights (every point is nodata)");

    Result<HeightMapping> planned = PlanHeightMapping(source, options.Heights, lo, hi);
    if (!planned) return planned.Error();
    const HeightMapping& m = *planned;
    const auto height = [&](double v) { return m.Scale * v + m.Offset; };

    // Values whose every height overflows (an infinite offset, a scale or a
    // range beyond doubles) are no terrain, not a flat one at the ceiling;
    // found before the terrain is touched.
    bool converts = false;
    for (std::size_t i = 0; i < grid.values.size() && !converts; ++i)
        converts = grid.valid[i] == kData && std::isfinite(height(grid.values[i]));
    if (!converts) return Status::FileFailure("it holds no valid heights (every height overflows in metres)");

    report = {};
    report.SourceWidth = source.StoredWidth > 0 ? source.StoredWidth : source.Width;
    report.SourceHeight = source.StoredHeight > 0 ? source.StoredHeight : source.Height;
    report.PointsX = X;
    report.PointsZ = Z;
    report.Window = window;
    // A raster read at a smaller size than its own: the report counts its
    // own samples (a part is read at its own already).
    if (!source.Part) {
        report.Window.SamplesX *= static_cast<double>(report.SourceWidth) / source.Width;
        report.Window.SamplesY *= static_cast<double>(report.SourceHeight) / source.Height;
        report.Window.MetresX *= static_cast<double>(source.Width) / report.SourceWidth;
        report.Window.MetresY *= static_cast<double>(source.Height) / report.SourceHeight;
    }
    report.Resampled = X != report.Window.SamplesX || Z != report.Window.SamplesY;
    report.Resample = how;
    report.Filled = filled;
    if (window.Extent == ExtentMode::True && source.HasGeo) {
        // Point (c, r) is the centre of pixel (c, r): the window's first point
        // half a terrain spacing inside its corner.
        GeoReference& g = report.Geo;
        g.Present = true;
        g.Crs = source.Crs;
        const double dx = source.GeoDX * (X > 1 ? window.SpanX / (X - 1) : 1.0);
        const double dy = source.GeoDY * (Z > 1 ? window.SpanY / (Z - 1) : 1.0);
        const double x0 = source.GeoX0 + (window.X0 + 0.5) * source.GeoDX,
                     y0 = source.GeoY0 + (window.Y0 + 0.5) * source.GeoDY;
        const double t[6] = {x0 - dx / 2.0, dx, 0.0, y0 - dy / 2.0, 0.0, dy};
        std::copy(t, t + 6, g.Transform);
    }
    report.Mode = m.Heights.Mode;
    report.Bands = source.Bands;
    report.Band = source.Band;
    if (m.ByDefault && source.HasUnits) report.Mapping = DescribeMapping(source, m);
    if (m.Heights.Mode == HeightsMode::Range) report.Narrow = NarrowRangeWarning(source, lo, hi);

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
            if (grid.valid[i] != kData) continue;
            double v = height(grid.values[i]);
            if (!std::isfinite(v)) {
                grid.valid[i] = kNoData;  // a conversion that overflowed holds no height
                continue;
            }
            v = std::clamp(v, m.Low, m.High);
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
            const uint8_t mark = grid.valid[static_cast<std::size_t>(r) * X + c];
            if (mark != kData) {
                out[c] = lowest;
                ++(mark == kPadding ? report.Padded : report.NoData);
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
    HeightImportOptions whole;
    whole.Extent = ExtentMode::Stretch;
    const HeightWindow window = PlanHeightWindow(source, whole);
    const int32_t X = window.PointsX, Z = window.PointsZ;
    Grid out;
    if (!Resample(source, window, Resampling::Bilinear, out)) return false;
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
