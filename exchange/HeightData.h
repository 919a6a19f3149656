#pragma once

// Real-world heights into the editor's terrain: a source (a 16-bit PNG, a
// raw grid, a GIS raster read by GDAL, a grey picture, a Terragen file) is
// opened as rows of values with what they mean, resampled to the terrain's
// points, turned into metres by one of three rules, clamped to the world's
// height limits, and reported. No Qt here.

#include <cstdint>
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
};

// "range:MIN,MAX", "fit:MIN,MAX", "metres" or "metres:BASE" (numbers with
// '.', finite). False for anything else.
bool ParseHeightsChoice(const std::string& text, HeightsChoice& out);

enum class Resampling { Bilinear, Nearest };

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
    int32_t PointsX = 0, PointsZ = 0;  // 0: the source's size, or its longer side 512
    Resampling Resample = Resampling::Bilinear;
};

// ------------------------------------------------------------ sources

// An opened source: its size, what its values mean, and its rows (row 0 the
// top line of the picture or the northern edge of the raster, column 0 the
// left or western edge).
class HeightSource {
public:
    virtual ~HeightSource() = default;

    int32_t Width = 0, Height = 0;
    std::string Kind;  // "16-bit grey PNG", "GeoTIFF (Float32)": what the source is, for messages

    // The whole value range of the sample type (0..65535 for 16-bit).
    bool HasRange = false;
    double RangeMin = 0.0, RangeMax = 0.0;

    // The values are in real units: metres = value * MetresScale + MetresOffset.
    bool HasUnits = false;
    double MetresScale = 1.0, MetresOffset = 0.0;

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

// ------------------------------------------------------------ the import

struct HeightImportReport {
    int32_t SourceWidth = 0, SourceHeight = 0;
    int32_t PointsX = 0, PointsZ = 0;
    bool Resampled = false;
    Resampling Resample = Resampling::Bilinear;
    HeightsMode Mode = HeightsMode::Range;  // the mode used (never Default)
    int64_t ClampedHigh = 0, ClampedLow = 0;
    int64_t NoData = 0;
    float NoDataHeight = 0.0f;  // the lowest valid height, which nodata points take

    // One line per thing worth telling: "1030 x 880 resampled to 512 x 437
    // points (bilinear)", "1234 points clamped to 150 m", "12 nodata points
    // set to the lowest height, -3.5 m". Empty when the import was plain.
    std::vector<std::string> Lines() const;
};

// The points a source of width x height becomes when none are chosen: its
// own size when both sides are at most 512, else its longer side 512 with
// the aspect ratio kept (each side at least 2).
void DefaultPoints(int32_t width, int32_t height, int32_t& pointsX, int32_t& pointsZ);

// The source resampled to the options' points, turned into heights and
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
