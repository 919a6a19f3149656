#include "exchange/HeightPlace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scene/World.h"

namespace zq {
namespace {

// First source sample of cell `i` of `cells` over `samples`.
int32_t CellStart(int32_t i, int32_t cells, int32_t samples) {
    return static_cast<int32_t>(static_cast<int64_t>(i) * samples / cells);
}

std::string Metres(double m) {
    char text[32];
    if (m >= 10000.0)
        std::snprintf(text, sizeof text, "%.0f km", m / 1000.0);
    else if (m >= 1000.0)
        std::snprintf(text, sizeof text, "%.1f km", m / 1000.0);
    else if (m >= 10.0)
        std::snprintf(text, sizeof text, "%.0f m", m);
    else
        std::snprintf(text, sizeof text, "%.2g m", m);
    return text;
}

}  // namespace

Result<SourceSurvey> SurveyWithOverview(HeightSource& source, int32_t maxSide, SourceOverview& o) {
    const int32_t W = std::max(source.Width, 0), H = std::max(source.Height, 0);
    maxSide = std::max(maxSide, 1);
    o = {};
    o.SourceWidth = W;
    o.SourceHeight = H;
    const int32_t longer = std::max(W, H);
    const double scale = longer > maxSide ? double(maxSide) / longer : 1.0;
    o.Columns = W > 0 ? std::clamp(static_cast<int32_t>(std::lround(W * scale)), 1, W) : 0;
    o.Rows = H > 0 ? std::clamp(static_cast<int32_t>(std::lround(H * scale)), 1, H) : 0;
    const std::size_t cells = static_cast<std::size_t>(o.Columns) * static_cast<std::size_t>(o.Rows);
    o.Low.assign(cells, 0.0f);
    o.High.assign(cells, 0.0f);
    o.Mean.assign(cells, 0.0f);
    o.Valid.assign(cells, 0);
    std::vector<double> sum(cells, 0.0);
    std::vector<int64_t> count(cells, 0);
    // Which cell each column falls in.
    std::vector<int32_t> column(static_cast<std::size_t>(W));
    for (int32_t i = 0, c = 0; c < W; ++c) {
        while (i + 1 < o.Columns && CellStart(i + 1, o.Columns, W) <= c) ++i;
        column[static_cast<std::size_t>(c)] = i;
    }

    SourceSurvey survey;
    std::vector<double> values(static_cast<std::size_t>(W));
    std::vector<uint8_t> valid(values.size());
    for (int32_t r = 0, j = 0; r < H; ++r) {
        while (j + 1 < o.Rows && CellStart(j + 1, o.Rows, H) <= r) ++j;
        std::fill(valid.begin(), valid.end(), uint8_t{1});
        if (Status read = source.ReadRow(r, values.data(), valid.data()); !read) return read;
        for (std::size_t c = 0; c < values.size(); ++c) {
            const double v = values[c];
            if (!valid[c] || !std::isfinite(v)) continue;
            survey.Lowest = survey.Any ? std::min(survey.Lowest, v) : v;
            survey.Highest = survey.Any ? std::max(survey.Highest, v) : v;
            survey.Any = true;
            const std::size_t k = static_cast<std::size_t>(j) * o.Columns + column[c];
            const float f = static_cast<float>(v);
            o.Low[k] = o.Valid[k] ? std::min(o.Low[k], f) : f;
            o.High[k] = o.Valid[k] ? std::max(o.High[k], f) : f;
            o.Valid[k] = 1;
            sum[k] += v;
            ++count[k];
        }
    }
    for (std::size_t k = 0; k < cells; ++k)
        if (count[k] > 0) o.Mean[k] = static_cast<float>(sum[k] / static_cast<double>(count[k]));
    return survey;
}

std::vector<uint8_t> Hillshade(const SourceOverview& o, double metresX, double metresY, double unitsToMetres) {
    const int32_t W = o.Columns, H = o.Rows;
    std::vector<uint8_t> shade(static_cast<std::size_t>(std::max(W, 0)) * std::max(H, 0), 0);
    if (W <= 0 || H <= 0) return shade;
    if (!(metresX > 0.0) || !std::isfinite(metresX)) metresX = 1.0;
    if (!(metresY > 0.0) || !std::isfinite(metresY)) metresY = metresX;
    if (!std::isfinite(unitsToMetres)) unitsToMetres = 1.0;
    // A cell without data borrows its neighbour's height so the slopes
    // beside a hole stay as they are.
    const auto at = [&](int32_t x, int32_t y, double fallback) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        const std::size_t k = static_cast<std::size_t>(y) * W + x;
        return o.Valid[k] ? o.Mean[k] * unitsToMetres : fallback;
    };
    // Light from the north-west (azimuth 315°), 45° above the horizon.
    const double altitude = 45.0 * 3.14159265358979323846 / 180.0;
    const double lx = -std::cos(altitude) * std::sqrt(0.5);  // towards the west
    const double ly = std::cos(altitude) * std::sqrt(0.5);   // towards the north (up the picture)
    const double lz = std::sin(altitude);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * W + x;
            if (!o.Valid[k]) continue;
            const double h = o.Mean[k] * unitsToMetres;
            // Rise towards the east and towards the north.
            const double east =
                (at(x + 1, y, h) - at(x - 1, y, h)) / ((std::min(x + 1, W - 1) - std::max(x - 1, 0)) * metresX);
            const double north =
                (at(x, y - 1, h) - at(x, y + 1, h)) / ((std::min(y + 1, H - 1) - std::max(y - 1, 0)) * metresY);
            const double ex = W > 1 ? east : 0.0, ny = H > 1 ? north : 0.0;
            // The surface's normal (-east, -north, 1), against the light.
            const double lit = (-ex * lx - ny * ly + lz) / std::sqrt(ex * ex + ny * ny + 1.0);
            shade[k] = static_cast<uint8_t>(std::clamp(std::lround(std::max(lit, 0.0) * 255.0), 1L, 255L));
        }
    return shade;
}

SourceSurvey WindowRange(const SourceOverview& o, const HeightWindow& w) {
    SourceSurvey range;
    if (o.Columns <= 0 || o.Rows <= 0) return range;
    // The square in sample edges (sample i covers i .. i + 1).
    const double cx = w.X0 + w.SpanX / 2.0 + 0.5, cy = w.Y0 + w.SpanY / 2.0 + 0.5;
    const double left = cx - w.SamplesX / 2.0, right = cx + w.SamplesX / 2.0;
    const double top = cy - w.SamplesY / 2.0, bottom = cy + w.SamplesY / 2.0;
    // Samples whose ground meets the square by more than rounding.
    constexpr double kEdge = 1e-6;
    const int32_t c0 = std::max(0, static_cast<int32_t>(std::floor(left + kEdge)));
    const int32_t c1 = std::min(o.SourceWidth - 1, static_cast<int32_t>(std::ceil(right - kEdge)) - 1);
    const int32_t r0 = std::max(0, static_cast<int32_t>(std::floor(top + kEdge)));
    const int32_t r1 = std::min(o.SourceHeight - 1, static_cast<int32_t>(std::ceil(bottom - kEdge)) - 1);
    if (c0 > c1 || r0 > r1) return range;
    const auto cell = [](int32_t sample, int32_t cells, int32_t samples) {
        int32_t i = static_cast<int32_t>(static_cast<int64_t>(sample) * cells / samples);
        while (i > 0 && CellStart(i, cells, samples) > sample) --i;
        while (i + 1 < cells && CellStart(i + 1, cells, samples) <= sample) ++i;
        return i;
    };
    const int32_t i0 = cell(c0, o.Columns, o.SourceWidth), i1 = cell(c1, o.Columns, o.SourceWidth);
    const int32_t j0 = cell(r0, o.Rows, o.SourceHeight), j1 = cell(r1, o.Rows, o.SourceHeight);
    for (int32_t j = j0; j <= j1; ++j)
        for (int32_t i = i0; i <= i1; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * o.Columns + i;
            if (!o.Valid[k]) continue;
            range.Lowest = range.Any ? std::min<double>(range.Lowest, o.Low[k]) : o.Low[k];
            range.Highest = range.Any ? std::max<double>(range.Highest, o.High[k]) : o.High[k];
            range.Any = true;
        }
    return range;
}

void WindowCentre(const HeightSource& source, const HeightWindow& w, double& x, double& y) {
    // Sample coordinates with the first sample's north-west corner at 0.
    const double sx = w.X0 + w.SpanX / 2.0 + 0.5, sy = w.Y0 + w.SpanY / 2.0 + 0.5;
    if (source.HasGeo && source.GeoDX != 0.0 && source.GeoDY != 0.0) {
        x = source.GeoX0 + sx * source.GeoDX;
        y = source.GeoY0 + sy * source.GeoDY;
    } else {
        x = sx;
        y = sy;
    }
}

Status PreviewHeightImport(HeightSource& source, const SourceOverview& o, const HeightImportOptions& options,
                           int32_t points, Terrain& terrain) {
    if (o.Columns <= 0 || o.Rows <= 0) return Status::FileFailure("the source holds no samples");
    // The overview as a source of its own over the same ground.
    GridSource small;
    small.Width = o.Columns;
    small.Height = o.Rows;
    small.Kind = source.Kind;
    small.HasRange = source.HasRange;
    small.RangeMin = source.RangeMin;
    small.RangeMax = source.RangeMax;
    small.HasUnits = source.HasUnits;
    small.MetresScale = source.MetresScale;
    small.MetresOffset = source.MetresOffset;
    const double sx = o.SamplesPerColumn(), sy = o.SamplesPerRow();
    small.PixelSizeX = source.PixelSizeX * sx;
    small.PixelSizeY = source.PixelSizeY * sy;
    small.HasGeo = source.HasGeo;
    small.GeoX0 = source.GeoX0;
    small.GeoY0 = source.GeoY0;
    small.GeoDX = source.GeoDX * sx;
    small.GeoDY = source.GeoDY * sy;
    small.WorldHeights = source.WorldHeights;
    small.Values = o.Mean;
    small.Valid = o.Valid;

    HeightImportOptions preview = options;
    if (preview.PixelSize > 0.0) preview.PixelSize *= std::sqrt(sx * sy);
    // The source's own extent and points, then fewer of them over the same square.
    const HeightWindow full = PlanHeightWindow(source, options);
    points = std::max(points, 2);
    const int32_t longer = std::max(full.PointsX, full.PointsZ);
    const double scale = longer > points ? double(points) / longer : 1.0;
    preview.PointsX = std::max(2, static_cast<int32_t>(std::lround(full.PointsX * scale)));
    preview.PointsZ = std::max(2, static_cast<int32_t>(std::lround(full.PointsZ * scale)));
    if (preview.Extent == ExtentMode::True) {
        // Cells coarser than the preview's points blur the square: its own
        // rows read from the source cost no more than the import's.
        const double metres = std::max(source.PixelSizeX * sx, source.PixelSizeY * sy);
        if (std::max(sx, sy) > 1.0 && metres > kTerrainSize / std::max(preview.PointsX, preview.PointsZ)) {
            HeightImportReport report;
            return ImportHeightData(source, preview, terrain, report);
        }
    }
    if (preview.Extent == ExtentMode::Default)
        preview.Extent = source.WorldHeights ? ExtentMode::Stretch : ExtentMode::Square;
    if (!preview.HasCentre && preview.Extent == ExtentMode::True) {
        // The source's centre, which the overview's cells may not share.
        double x = 0.0, y = 0.0;
        WindowCentre(source, full, x, y);
        preview.HasCentre = true;
        preview.CentreX = x;
        preview.CentreY = y;
    }
    if (preview.HasCentre && !source.HasGeo) {
        // Samples from the north-west corner: the overview's cells are larger.
        preview.CentreX /= sx;
        preview.CentreY /= sy;
    }
    HeightImportReport report;
    return ImportHeightData(small, preview, terrain, report);
}

std::vector<uint8_t> GreyHeights(const Terrain& t) {
    std::vector<uint8_t> grey(static_cast<std::size_t>(std::max(t.PointsX, 0)) * std::max(t.PointsZ, 0), 0);
    if (grey.empty()) return grey;
    float lo = t.Heights(0, 0), hi = lo;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) {
            lo = std::min(lo, t.Heights(z, x));
            hi = std::max(hi, t.Heights(z, x));
        }
    const float span = hi > lo ? hi - lo : 1.0f;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            grey[static_cast<std::size_t>(z) * t.PointsX + x] =
                static_cast<uint8_t>(std::lround((t.Heights(z, x) - lo) / span * 255.0f));
    return grey;
}

std::string DescribeGround(const HeightSource& source) {
    if (!(source.PixelSizeX > 0.0) || !(source.PixelSizeY > 0.0)) return "";
    std::string text = Metres(source.Width * source.PixelSizeX) + " × " + Metres(source.Height * source.PixelSizeY);
    text += ", " + Metres(source.PixelSizeX);
    if (std::abs(source.PixelSizeX - source.PixelSizeY) > 1e-9 * source.PixelSizeX)
        text += " × " + Metres(source.PixelSizeY);
    return text + " samples";
}

}  // namespace zq
