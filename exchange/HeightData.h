#pragma once

// Real-world heights into the editor's terrain: a source (a 16-bit PNG, a
// raw grid, a GIS raster read by GDAL, a grey picture, a Terragen file) is
// opened as rows of values with what they mean; a window of it (by default
// its largest centred square on the ground) is resampled to the terrain's
// points, turned into metres by one of three rules, clamped to the world's
// height limits, and reported. PlanHeightWindow and PlanHeightMapping are
// the one place that decides which part of the source is taken and how its
// values become heights. No Qt here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ImportGrid.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// ------------------------------------------------------------ choices

// How a source's values become heights.
enum class HeightsMode {
    Default,  // the source's own default: Metres where it has units, else Range
    Range,    // the whole value range of the sample type maps to Min..Max
    Fit,      // the data's lowest..highest value maps to Min..Max
    Metres    // the source's real units, shifted so the lowest point is at Base
};

struct HeightsChoice {
    HeightsMode Mode = HeightsMode::Default;
    double Min = -10.0, Max = 150.0;  // Range and Fit
    double Base = 0.0;                // Metres
    bool Absolute = false;            // Metres as they are, not shifted to Base
    double VScale = 1.0;              // Metres: heights (above Base, or above sea level) times this
};

// "range:MIN,MAX", "fit:MIN,MAX", "metres", "metres:BASE" or
// "metres:absolute" (sea level stays 0 m; numbers with '.', finite). False
// for anything else. The choice's VScale is kept.
bool ParseHeightsChoice(const std::string& text, HeightsChoice& out);

// Average: the area mean of the source samples under each point's cell (as
// gdalwarp -r average), for a source finer than the terrain.
enum class Resampling { Default, Bilinear, Nearest, Average };

// "bilinear", "nearest" or "average". False for anything else.
bool ParseResampling(const std::string& text, Resampling& out);

// Which part of the source becomes the terrain's square.
enum class ExtentMode {
    Default,  // Square, or Stretch for the editor's own exports (a whole terrain)
    Square,   // the largest centred square of the source's ground
    Pad,      // the whole source, its short side padded with the lowest height
    Stretch,  // the whole source over the square, whatever its proportions
    True      // a square of the world's size (1024 m) at the source's real scale, around a centre
};

// "square", "pad", "stretch" or "true". False for anything else.
bool ParseExtentChoice(const std::string& text, ExtentMode& out);

// The layout of a raw grid: --raw WxH:u16le or WxH:f32le.
enum class RawSample { U16LE, F32LE };
struct RawLayout {
    int32_t Width = 0, Height = 0;
    RawSample Sample = RawSample::U16LE;
};
bool ParseRawLayout(const std::string& text, RawLayout& out);
// True for the failure of a raw grid read without a layout whose size is no
// square grid of 16-bit samples: the one failure a given layout mends.
bool IsRawLayoutFailure(const Status& failure);

// "N" (N x N) or "WxZ", each side 2..512.
bool ParsePointsChoice(const std::string& text, int32_t& pointsX, int32_t& pointsZ);

struct HeightImportOptions {
    HeightsChoice Heights;
    ExtentMode Extent = ExtentMode::Default;
    int32_t PointsX = 0, PointsZ = 0;           // 0: the window's size, or its longer side 512
    Resampling Resample = Resampling::Default;  // Average for a source twice as fine as the terrain, else bilinear
    // ExtentMode::True: the window's centre in the source's coordinates
    // (its CRS's units); none: the source's centre.
    bool HasCentre = false;
    double CentreX = 0.0, CentreY = 0.0;
    // Metres between samples for a source that does not say (0: it must say).
    double PixelSize = 0.0;
    // Nodata points filled from the valid points around them (else they
    // take the lowest height).
    bool FillNoData = true;
};

// "X,Y": two finite numbers with '.' ("500030.5,4649970"). False otherwise.
bool ParseCentre(const std::string& text, double& x, double& y);

// Where a terrain lies in a coordinate system: what a true-scale import of a
// geo-referenced source hands on to the GeoTIFF export.
struct GeoReference {
    bool Present = false;
    std::string Crs;                            // the WKT of the source's coordinate system
    double Transform[6] = {0, 1, 0, 0, 0, -1};  // GDAL's geotransform of the terrain's points as pixels
};

// ------------------------------------------------------------ sources

// An opened source: its size, what its values mean, and its rows (row 0 the
// top line of the picture or the northern edge of the raster, column 0 the
// left or western edge).
class HeightSource {
public:
    virtual ~HeightSource() = default;

    int32_t Width = 0, Height = 0;
    // A raster larger than the import reads is read at a smaller size (Width
    // x Height, over the same ground); these keep its own. 0: read as stored.
    int32_t StoredWidth = 0, StoredHeight = 0;
    std::string Kind;  // "16-bit grey PNG", "GeoTIFF (Float32)": what the source is, for messages

    // The whole value range of the sample type (0..65535 for 16-bit).
    bool HasRange = false;
    double RangeMin = 0.0, RangeMax = 0.0;

    // The values are in real units: metres = value * MetresScale + MetresOffset.
    bool HasUnits = false;
    double MetresScale = 1.0, MetresOffset = 0.0;

    // Metres on the ground between neighbouring samples; 0 where the source
    // does not say (its samples are taken as square).
    double PixelSizeX = 0.0, PixelSizeY = 0.0;

    // Where the samples lie in the source's coordinate system, rows and
    // columns as read (north first, west first): sample (c, r) covers
    // GeoX0 + c * GeoDX .. + GeoDX, GeoY0 + r * GeoDY .. + GeoDY.
    bool HasGeo = false;
    double GeoX0 = 0.0, GeoY0 = 0.0, GeoDX = 1.0, GeoDY = -1.0;
    std::string Crs;  // its WKT; empty when the source names none

    // Written by this editor (marked so by its own exports): its metres are
    // the world's heights as they were, and the file is a whole terrain.
    bool WorldHeights = false;

    // The bands of a raster holding several, and the one read (from 1).
    int32_t Bands = 1, Band = 1;
    // Reads band `band` from now on. A Usage failure when the source has no such band.
    virtual Status ChooseBand(int32_t band);

    // A true-scale import reads only its square of a large raster, at the
    // raster's own resolution: ReadPart asks the source to read from now on
    // the raster's own samples x0..x0+w-1, y0..y0+h-1 (row 0 north, column 0
    // west). Width, Height, PixelSize and Geo* then describe that part, Part
    // is set and PartX0/PartY0 keep its corner; StoredWidth/StoredHeight the
    // raster's size. `taken` false: the source is held whole (nothing changes).
    // A File failure when the part is over the decode budget. ReadWhole goes
    // back to reading the whole source as it was opened.
    bool Part = false;
    int32_t PartX0 = 0, PartY0 = 0;
    virtual Status ReadPart(int32_t x0, int32_t y0, int32_t w, int32_t h, bool& taken);
    virtual Status ReadWhole();

    // Asked before each row a source reads from its file (a GIS raster):
    // false stops the reading with a failure (the user cancelled). Unset:
    // every row is read.
    std::function<bool()> KeepReading;

    // One row of raw values; valid[c] is 0 where the source holds no data
    // (its nodata value, or a value that is not a finite number). A failure
    // when the row cannot be read.
    virtual Status ReadRow(int32_t row, double* values, uint8_t* valid) = 0;
};

// Values held in memory (the readers of small formats fill them).
class GridSource final : public HeightSource {
public:
    std::vector<float> Values;   // Width x Height, row by row
    std::vector<uint8_t> Valid;  // empty: every value is valid (unless not finite)
    Status ReadRow(int32_t row, double* values, uint8_t* valid) override;
};

struct SourceRequest {
    const RawLayout* Raw = nullptr;  // the layout of a raw grid (--raw)
    Platform* Pictures = nullptr;    // decodes the BMP pictures
    int32_t Band = 0;                // the band of a raster of several (--band); 0: the first
};

// Opens a file of one format as a height source (a row of the format table
// holds its format's opener; OpenHeightSource in FileFormats.h picks it by
// the file's extension). A File failure when the file cannot be read or is
// not what it claims.
using HeightOpener = Result<std::unique_ptr<HeightSource>> (*)(const std::string& path, const SourceRequest& request);

// The openers of the formats held in memory: a PNG (libpng), a raw grid of
// 16-bit or float samples (the request's layout, or a square 16-bit grid), a
// Targa (grey, or the grey level of a colour picture), a bitmap (the grey
// level of each pixel) and a Terragen file. GIS rasters: OpenGdalSource.
Result<std::unique_ptr<HeightSource>> OpenPngHeights(const std::string& path, const SourceRequest& request);
Result<std::unique_ptr<HeightSource>> OpenRawHeights(const std::string& path, const SourceRequest& request);
Result<std::unique_ptr<HeightSource>> OpenTargaHeights(const std::string& path, const SourceRequest& request);
Result<std::unique_ptr<HeightSource>> OpenBitmapHeights(const std::string& path, const SourceRequest& request);
Result<std::unique_ptr<HeightSource>> OpenTerragenHeights(const std::string& path, const SourceRequest& request);

// Parses a PNG in memory (grey or colour, 1..16 bits; colour as the mean of
// its channels, alpha ignored). Exposed for the tests and the fuzz target.
Status ReadPngHeights(const std::vector<uint8_t>& bytes, GridSource& out);

// Parses a grey Targa (type 3, or 11 run-length, 8 bits a pixel), which the
// picture loader leaves to the colour types.
Status ReadGreyTarga(const std::vector<uint8_t>& bytes, GridSource& out);

// ------------------------------------------------------------ the plan

// The source's lowest and highest valid values, read row by row (what the
// import dialog shows before anything is chosen). A File failure when a
// row cannot be read.
struct SourceSurvey {
    bool Any = false;  // some sample holds data
    double Lowest = 0.0, Highest = 0.0;
};
Result<SourceSurvey> SurveyHeightSource(HeightSource& source);

// The part of the source the terrain takes: target point (c, r) samples the
// source at X0 + c * SpanX / (PointsX - 1), Y0 + r * SpanY / (PointsZ - 1)
// (sample coordinates; outside 0..Width-1 or 0..Height-1 is padding).
struct HeightWindow {
    ExtentMode Extent = ExtentMode::Square;  // never Default
    double X0 = 0.0, Y0 = 0.0, SpanX = 0.0, SpanY = 0.0;
    double SamplesX = 0.0, SamplesY = 0.0;  // the window's width and height in samples
    int32_t PointsX = 2, PointsZ = 2;
    // True: metres a sample covers, and whether the window runs past the source.
    double MetresX = 0.0, MetresY = 0.0;
};
// A True window needs the metres a sample covers: PlanHeightWindow takes the
// options' PixelSize, else the source's, else 1 m; ImportHeightData refuses
// a source that says none when no PixelSize is given.
HeightWindow PlanHeightWindow(const HeightSource& source, const HeightImportOptions& options);

// How the window's values become heights: height = Scale * value + Offset,
// then pinned to Low..High without a word (a fit's rounding at its ends),
// then clamped to the world and counted.
struct HeightMapping {
    HeightsChoice Heights;   // the rule taken, never Default
    bool ByDefault = false;  // the rule was chosen for the data, not given
    double Scale = 1.0, Offset = 0.0;
    double Low = -1e300, High = 1e300;
};
// `lowest` and `highest` are the window's valid values. A Usage failure
// when the rule needs what the source has not.
Result<HeightMapping> PlanHeightMapping(const HeightSource& source, const HeightsChoice& choice, double lowest,
                                        double highest);

// "heights scaled by 0.125 to fit 0–150 m", "heights in metres, the lowest
// at 0 m": what a mapping does, for the dialog and the report.
std::string DescribeMapping(const HeightSource& source, const HeightMapping& mapping);

// "1000 x 800 samples, 30 km x 24 km, heights 200–1400 m": the source as
// surveyed, for the dialog.
std::string DescribeSource(const HeightSource& source, const SourceSurvey& survey);

// The warning for data that uses under 5 % of its sample type's value range
// (metres stored as they are in a 16-bit picture): empty otherwise.
std::string NarrowRangeWarning(const HeightSource& source, double lowest, double highest);

// ------------------------------------------------------------ the import

struct HeightImportReport {
    int32_t SourceWidth = 0, SourceHeight = 0;
    int32_t PointsX = 0, PointsZ = 0;
    bool Resampled = false;
    Resampling Resample = Resampling::Bilinear;
    HeightsMode Mode = HeightsMode::Range;  // the mode used (never Default)
    HeightWindow Window;
    std::string Mapping;  // DescribeMapping's line when the rule was chosen by default
    std::string Narrow;   // NarrowRangeWarning's
    int32_t Bands = 1, Band = 1;
    int64_t ClampedHigh = 0, ClampedLow = 0;
    int64_t NoData = 0;
    int64_t Padded = 0;
    int64_t Filled = 0;         // nodata points filled from the points around them
    float NoDataHeight = 0.0f;  // the lowest valid height, which nodata and padded points take
    GeoReference Geo;           // a True window of a geo-referenced source: where the terrain lies

    // One line per thing worth telling: "1030 x 880 resampled to 512 x 437
    // points (bilinear)", "1234 points clamped to 150 m", "12 nodata points
    // set to the lowest height, -3.5 m". Empty when the import was plain.
    std::vector<std::string> Lines() const;
};

// The points a source of width x height becomes when none are chosen: its
// own size when both sides are at most 512, else its longer side 512 with
// the aspect ratio kept (each side at least 2).
void DefaultPoints(int32_t width, int32_t height, int32_t& pointsX, int32_t& pointsZ);

// The source's window resampled to the options' points, turned into heights and
// clamped: counts, spacings (the terrain fills the world's square),
// heights and WaterEnabled (some height below 0) of `terrain`; its texture
// fields are left to the caller. A Usage failure when the mode needs what the
// source has not (Range without a fixed value range, Metres without units); a
// File failure when a row cannot be read or no point holds data.
Status ImportHeightData(HeightSource& source, const HeightImportOptions& options, Terrain& terrain,
                        HeightImportReport& report);

// A raw Terragen grid (or any import grid) larger than 512 on a side,
// resampled bilinearly so its longer side is 512; smaller grids are left
// alone. True when it was resampled.
bool FitImportGrid(ImportGrid& grid);

}  // namespace zq
