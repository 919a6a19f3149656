#pragma once

// The place a height source shows in the import dialog: a small overview of
// it gathered in the same pass that surveys its range (never a second read
// of the file), drawn as shaded relief; the height range under a true-scale
// square as it is dragged; and the terrain the import would give, made from
// the overview at a small size. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/HeightData.h"

namespace zq {

// The source in cells of a few samples each: cell (i, j) covers source
// columns floor(i * Width / Columns) .. floor((i + 1) * Width / Columns) - 1
// (and rows alike), holding their lowest, highest and mean valid value.
struct SourceOverview {
    int32_t Columns = 0, Rows = 0;
    int32_t SourceWidth = 0, SourceHeight = 0;
    std::vector<float> Low, High, Mean;  // Columns x Rows, row by row
    std::vector<uint8_t> Valid;          // 0: no sample of the cell holds data
    double SamplesPerColumn() const { return Columns > 0 ? double(SourceWidth) / Columns : 1.0; }
    double SamplesPerRow() const { return Rows > 0 ? double(SourceHeight) / Rows : 1.0; }
};

// SurveyHeightSource's range, and the overview (its longer side at most
// `maxSide` cells, the source's own samples when it is no larger), from one
// reading of the rows. A File failure when a row cannot be read.
Result<SourceSurvey> SurveyWithOverview(HeightSource& source, int32_t maxSide, SourceOverview& overview);

// Grey shaded relief of the overview's means (light from the north-west,
// 45° up), one byte a cell, row by row: `metresX` and `metresY` are the
// ground a cell covers, `unitsToMetres` turns values into metres (1 for a
// source without units, its heights taken as metres). Cells without data
// are black.
std::vector<uint8_t> Hillshade(const SourceOverview& overview, double metresX, double metresY, double unitsToMetres);

// The lowest and highest value of the source samples whose ground meets the
// window's square (SamplesX x SamplesY samples around its centre), from the
// overview: exact where a cell is one sample, else of the whole cells that
// meet it. Any is false when none of them holds data.
SourceSurvey WindowRange(const SourceOverview& overview, const HeightWindow& window);

// The window's centre in the coordinates --centre takes: the source's
// coordinate system where it has one, else samples from its north-west
// corner.
void WindowCentre(const HeightSource& source, const HeightWindow& window, double& x, double& y);

// What the import would make of the options, from the overview instead of the
// file: a terrain of at most `points` a side (the world's square all the
// same), through the import's own window and mapping. A true-scale square
// the overview's cells are too coarse for is read from the source instead,
// its rows only, as the import reads them. A failure as the import would
// fail.
Status PreviewHeightImport(HeightSource& source, const SourceOverview& overview, const HeightImportOptions& options,
                           int32_t points, Terrain& terrain);

// A terrain's heights as grey bytes (its lowest black, its highest white),
// PointsX x PointsZ row by row.
std::vector<uint8_t> GreyHeights(const Terrain& terrain);

// "6 km × 6 km, 30 m samples": the source's ground for the dialog; empty
// when it does not say its sample size.
std::string DescribeGround(const HeightSource& source);

}  // namespace zq
