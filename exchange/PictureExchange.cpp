#include "exchange/PictureExchange.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "exchange/BmpFile.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/FileFormats.h"
#include "picture/mPictureLoader.h"
#include "picture/mSaveTGA.h"
#include "scene/FileSystem.h"
#include "scene/World.h"

namespace zq {
namespace {

// floor(value) as an integer whose low byte the exports keep; a value that is
// not a number at all exports as 0.
int64_t FloorOf(float value) {
    // NaN and the infinities leave here, since converting them to an integer is undefined. The
    // clamp below does the same for finite values too large for int64_t.
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::floor(std::clamp(static_cast<double>(value), -1e15, 1e15)));
}

void SetGrey(uint8_t* bgr, uint8_t v) { bgr[0] = bgr[1] = bgr[2] = v; }

// Three bytes per pixel in the order blue, green, red. Row 0 is the bottom line of the picture,
// and neither index is checked.
const uint8_t* PixelAt(const cDIBSection& image, int32_t col, int32_t row) { return image.Row(row) + 3 * col; }

}  // namespace

// Summed as double so that three bytes cannot overflow, and at most 255, so the cast loses
// nothing. Bytes 10, 20 and 31 give 61 / 3 = 20.33, hence 20.
uint8_t GreyLevel(const uint8_t* bgr) {
    return static_cast<uint8_t>(RoundHalfEven((static_cast<double>(bgr[0]) + bgr[1] + bgr[2]) / 3.0));
}

bool HeightMapToTerrain(const cDIBSection& picture, Terrain& terrain) {
    if (picture.Width() < 1 || picture.Height() < 1) return false;
    // A larger picture is cropped, not scaled. The spacing then comes from the cropped count, so
    // the kept points still span the full kTerrainSize.
    terrain.PointsX = std::min(picture.Width(), kMaxPointsPerSide);
    terrain.PointsZ = std::min(picture.Height(), kMaxPointsPerSide);
    terrain.SpacingX = static_cast<float>(kTerrainSize / terrain.PointsX);
    terrain.SpacingZ = static_cast<float>(kTerrainSize / terrain.PointsZ);
    terrain.Heights.Allocate(terrain.PointsX, terrain.PointsZ);
    bool below = false;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col) {
            // Counting rows down from the picture's own height, not from the cropped count, is
            // what keeps the top part of a tall picture. Grey 200 becomes height 150, and grey 30
            // becomes -20, which the clamp lifts to -10.
            const int32_t v = std::clamp(GreyLevel(PixelAt(picture, col, picture.Height() - 1 - row)) - 50,
                                             static_cast<int32_t>(kHeightFloorWater), static_cast<int32_t>(kHeightCeiling));
            h[col] = static_cast<float>(v);
            below = below || v < 0;
        }
    }
    // Water is switched on as soon as one pixel is darker than grey 50, because that alone gives a
    // height below 0.
    terrain.WaterEnabled = below;
    return true;
}

// The reverse of HeightMapToTerrain for heights in its range: floor, add 50, flip the rows.
// Heights outside 0..255 after the offset wrap instead of saturating, so 206 gives 256 and is
// stored as 0. A fractional -0.5 floors to -1 and is stored as 49.
bool HeightMapImage(const Terrain& terrain, cDIBSection& out) {
    if (!CreateImage(out, terrain.PointsX, terrain.PointsZ)) return false;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        const float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col)
            SetGrey(out.Row(terrain.PointsZ - 1 - row) + 3 * col, static_cast<uint8_t>((FloorOf(h[col]) + 50) & 0xFF));
    }
    return true;
}

int32_t PictureStructurePoints(int32_t structureIndex) {
    switch (structureIndex) {
        case 0:
            return 102;
        case 2:
            return 409;
        // Index 1 lands here, and so does an index outside the list, such as a combo box's -1 for
        // no selection.
        default:
            return 205;
    }
}

// Keeps the plain 0..255 grey without the offset of 50 used for height maps, since
// RawToTerrainHeight converts it later. Rows are copied unflipped, so WalkPicture has to start
// from the last one.
void PictureToImportGrid(const cDIBSection& picture, ImportGrid& grid) {
    grid.ImportPointsX = picture.Width();
    grid.ImportPointsZ = picture.Height();
    grid.ImportHeights.Allocate(picture.Width(), picture.Height());
    for (int32_t row = 0; row < picture.Height(); ++row) {
        float* out = grid.ImportHeights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < picture.Width(); ++col) out[col] = GreyLevel(PixelAt(picture, col, row));
    }
}

void WalkPicture(const ImportGrid& grid, int32_t N, bool invert,
                 const std::function<void(int32_t c, int32_t r, double v)>& visit) {
    const int32_t X = grid.ImportPointsX, Z = grid.ImportPointsZ;
    // With an empty grid or no target points visit is not called at all, so callers must set up
    // their output beforehand.
    if (X < 1 || Z < 1 || N < 1) return;
    // Target point i of N sits at i x (size - 1) / (N - 1) of the source, so
    // the first and last points sample the picture's edges and every point is
    // reached, whether the picture is larger or smaller than the terrain.
    const auto along = [N](int32_t i, int32_t size) {
        // A single target point would divide by zero, so it samples position 0, which is the left
        // column and the top line.
        return N == 1 || size == 1 ? 0.0 : static_cast<double>(i) * (size - 1) / (N - 1);
    };
    const auto sample = [](double at, int32_t size) {
        // The clamp keeps a rounding error at either end from stepping outside the grid.
        return std::clamp(static_cast<int32_t>(std::floor(at)), 0, size - 1);
    };
    for (int32_t r = 0; r < N; ++r) {
        // Target row 0 is the top line, the grid's last row; rows walk down
        // from it as the design's walk does (the floor of the row counted
        // from the bottom).
        const float* src = grid.ImportHeights.Row(static_cast<std::size_t>(sample((Z - 1) - along(r, Z), Z)));
        for (int32_t c = 0; c < N; ++c) {
            double v = src[sample(along(c, X), X)];
            if (invert) v = 255.0 - v;
            visit(c, r, v);
        }
    }
}

void PicturePreview(const ImportGrid& grid, int32_t N, bool water, int32_t waterHeight, bool invert,
                    PreviewImage& out) {
    // Reset comes before the walk because the walk may visit nothing, and the preview is then
    // simply blank.
    out.Reset(N, N);
    uint8_t rgb[3];
    WalkPicture(grid, N, invert, [&](int32_t c, int32_t r, double v) {
        PreviewColour(v, water, waterHeight, rgb);
        out.Set(c, r, rgb[0], rgb[1], rgb[2]);
    });
}

void PictureToTerrain(const ImportGrid& grid, int32_t N, bool water, int32_t waterHeight, bool invert,
                      Terrain& terrain) {
    terrain.PointsX = terrain.PointsZ = N;
    terrain.SpacingX = terrain.SpacingZ = static_cast<float>(kTerrainSize / N);
    terrain.Heights.Allocate(N, N);
    terrain.WaterEnabled = water;
    // The water height counts only while water is on; otherwise heights are converted against 0,
    // whatever number the caller passes.
    const double w = water ? waterHeight : 0;
    WalkPicture(grid, N, invert, [&](int32_t c, int32_t r, double v) {
        // The index order is row first, then column, the reverse of the order in which visit
        // receives them.
        terrain.Heights(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) = RawToTerrainHeight(v, w);
    });
}

bool ColourMapImage(const Terrain& terrain, cDIBSection& out) {
    if (!CreateImage(out, terrain.PointsX, terrain.PointsZ)) return false;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col) {
            // Flooring first decides the colour at the shoreline: -0.5 becomes -1 and is drawn as
            // water.
            const int64_t h = FloorOf(heights[col]);
            uint8_t* p = out.Row(terrain.PointsZ - 1 - row) + 3 * col;
            // One channel is written per pixel and the other two stay as CreateImage left them.
            // Height 100 gives green 180 and -10 gives blue 135. Green wraps from height 154
            // (255.6 rounds to 256, stored as 0), and blue wraps below -21.
            if (h >= 0)
                p[1] = static_cast<uint8_t>(RoundHalfEven(1.4 * static_cast<double>(h) + 40.0) & 0xFF);
            else
                p[0] = static_cast<uint8_t>((255 + 12 * h) & 0xFF);
        }
    }
    return true;
}

bool IsBmpPath(const std::string& path) {
    // A shorter path would make the subtraction below wrap around and substr throw.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast to unsigned char matters for non-ASCII path bytes, because tolower is undefined for
    // negative values other than EOF.
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return tail == ".bmp";
}

Status WriteBmpFile(const std::string& path, const cDIBSection& image) {
    return WriteFileAtomic(path, EncodeBmp24(image));
}

Status WriteBmpOrTarga(const std::string& path, const cDIBSection& image) {
    if (IsBmpPath(path)) return WriteBmpFile(path, image);
    std::vector<std::vector<uint8_t>> rows;
    ImageToRows(image, rows);
    return SaveTGA(path, rows, image.Width(), image.Height());
}

const char* const kPictureNotCreated = "the picture could not be created";

Status WriteHeightMapBmp(const std::string& path, const Terrain& terrain, cDIBSection& image) {
    if (!HeightMapImage(terrain, image)) return Status::FileFailure(kPictureNotCreated, path);
    return WriteBmpFile(path, image);
}

Status WriteColourMap(const std::string& path, const Terrain& terrain, cDIBSection& image) {
    if (!ColourMapImage(terrain, image)) return Status::FileFailure(kPictureNotCreated, path);
    return WriteBmpOrTarga(path, image);
}

namespace {

// An export is the picture made from the terrain, then the file written.
struct PictureExport {
    bool (*make)(const Terrain&, cDIBSection&);
    Status (*write)(const std::string&, const cDIBSection&);
};

bool RunPictureExport(const Terrain& terrain, const DocumentState& doc, cDIBSection& image, Platform& platform,
                      const FileDialogOptions& dialog, PictureExport picture, std::string* writtenTo) {
    if (!doc.TerrainPresent) return false;
    int chosen = 0;
    const std::string answer = platform.ShowSaveDialogWithFilter(dialog, chosen);
    if (answer.empty()) return false;
    const std::string path = PathForChosenFilter(answer, dialog.filter, chosen);
    if (!picture.make(terrain, image)) {
        ShowExchangeError(platform, kImageHandleErrorText);
        return false;
    }
    const Status written = picture.write(path, image);
    if (!written) ReportWriteFailure(platform, written);
    if (written && writtenTo) *writtenTo = path;
    return written.IsOk();
}

FileDialogOptions SaveOptions(const char* title, const std::string& filter) {
    FileDialogOptions o;
    o.title = title;
    o.filter = filter;
    o.defaultExtension = "bmp";
    o.promptOverwrite = true;
    return o;
}

}  // namespace

bool ExportHeightMapBmp(const Terrain& terrain, const DocumentState& doc, cDIBSection& image, Platform& platform,
                        std::string* written) {
    return RunPictureExport(terrain, doc, image, platform,
                            SaveOptions("Export Height Map BMP...", DialogFilter({".bmp"})),
                            {HeightMapImage, WriteBmpFile}, written);
}

bool ExportPicture(const Terrain& terrain, const DocumentState& doc, cDIBSection& image, Platform& platform,
                   std::string* written) {
    return RunPictureExport(terrain, doc, image, platform,
                            SaveOptions("Export Picture...", DialogFilter({".tga", ".bmp"})),
                            {ColourMapImage, WriteBmpOrTarga}, written);
}

std::string AskImportPicture(PictureImportKind kind, Platform& platform) {
    FileDialogOptions o;
    if (kind == PictureImportKind::HeightMapBmp) {
        o.title = "Import Height Map BMP...";
        o.filter = DialogFilter({".bmp"});
    } else {
        o.title = "Import Picture...";
        o.filter = PictureImportFilter();
    }
    o.defaultExtension = "bmp";
    o.fileMustExist = true;
    return platform.ShowOpenDialog(o);
}

bool LoadImportPicture(const std::string& path, cDIBSection& image, Platform& platform) {
    const LoadImageResult code = LoadImageFile(path, image, platform);
    if (code >= 0) return true;
    ShowExchangeError(platform, ReadFailureText("Error Loading Picture File.",
                                                Status::FileFailure(LoadImageFailureText(path, code), path)));
    return false;
}

}  // namespace zq
