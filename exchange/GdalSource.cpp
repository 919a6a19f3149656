#include "exchange/GdalSource.h"

#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string_view>
#include <vector>

#include "scene/FileSystem.h"

namespace zq {
namespace {

// The drivers of the formats a user brings elevation in. Reference formats
// (VRT and its kin) are left out: a file must not make the import read other
// files or fetch from the network.
// netCDF reads GMT's grids (.grd, .nc), which are netCDF files.
const char* const kDrivers[] = {"GTiff", "AAIGrid", "SRTMHGT", "HFA",  "USGSDEM", "GSAG",   "GSBG",
                                "GS7BG", "BT",      "DTED",    "EHdr", "netCDF",  nullptr};

constexpr int32_t kLongestSide = 1 << 20;

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL reports through a handler; the import reports one reason instead.
class QuietErrors {
public:
    QuietErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    // GDAL wraps some messages over lines (the DTED driver's, say); a reason
    // is one line of the tool's output and of a message box, so every run of
    // line breaks and blanks becomes one space.
    std::string Last(const char* otherwise) const {
        const char* m = CPLGetLastErrorMsg();
        std::string line;
        for (const char* c = m; c && *c; ++c) {
            const bool blank = *c == ' ' || HasControlCharacters(std::string_view(c, 1));
            if (!blank)
                line += *c;
            else if (!line.empty() && line.back() != ' ')
                line += ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line.empty() ? std::string(otherwise) : line;
    }
};

bool IsIntegerType(GDALDataType t) {
    switch (t) {
        case GDT_Byte:
        case GDT_UInt16:
        case GDT_Int16:
        case GDT_UInt32:
        case GDT_Int32:
            return true;
        default:
            return false;
    }
}

void TypeRange(GDALDataType t, double& lo, double& hi) {
    switch (t) {
        case GDT_Byte:
            lo = 0, hi = 255;
            break;
        case GDT_UInt16:
            lo = 0, hi = 65535;
            break;
        case GDT_Int16:
            lo = -32768, hi = 32767;
            break;
        case GDT_UInt32:
            lo = 0, hi = 4294967295.0;
            break;
        default:
            lo = -2147483648.0, hi = 2147483647.0;
            break;
    }
}

// Metres per unit of the band's unit type ("m", "metre", "ft", "US survey foot"...).
double MetresPerUnit(std::string_view unit) {
    std::string u;
    for (char c : unit) u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (u == "ft" || u == "foot" || u == "feet" || u == "international foot") return 0.3048;
    if (u == "us-ft" || u == "us survey foot" || u == "ftus") return 1200.0 / 3937.0;
    return 1.0;
}

class GdalSource final : public HeightSource {
public:
    ~GdalSource() override {
        if (dataset_) GDALClose(dataset_);
    }

    Status Open(const std::string& path) {
        RegisterDrivers();
        QuietErrors quiet;
        dataset_ = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, kDrivers, nullptr, nullptr);
        if (!dataset_)
            return Status::FileFailure("GDAL cannot read it as a raster (" + quiet.Last("unknown format") + ")", path);
        Bands = GDALGetRasterCount(dataset_);
        if (Bands < 1) return Status::FileFailure("it has no raster band", path);
        Width = GDALGetRasterXSize(dataset_);
        Height = GDALGetRasterYSize(dataset_);
        // Two rows are held at a time; a header claiming rows of billions of
        // samples is refused before anything of their size is allocated.
        if (Width < 1 || Height < 1 || Width > kLongestSide || Height > kLongestSide)
            return Status::FileFailure("its " + std::to_string(Width) + " x " + std::to_string(Height) +
                                           " samples are more than this import reads (at most " +
                                           std::to_string(kLongestSide) + " a side)",
                                       path);
        ReadPlacement();
        const char* mark = GDALGetMetadataItem(dataset_, kWorldHeightsKey, nullptr);
        WorldHeights = mark && std::string_view(mark) == kWorldHeightsValue;
        if (Status chosen = ChooseBand(request_ > 0 ? request_ : 1); !chosen) return std::move(chosen).About(path);
        return {};
    }

    void Request(int32_t band) { request_ = band; }

    Status ChooseBand(int32_t band) override {
        if (band < 1 || band > Bands)
            return Status::UsageMistake(
                (Bands == 1 ? std::string("it has one band") : "it has bands 1 to " + std::to_string(Bands)) +
                ", not a band " + std::to_string(band));
        band_ = GDALGetRasterBand(dataset_, band);
        Band = band;
        const GDALDataType type = GDALGetRasterDataType(band_);
        Kind =
            std::string(GDALGetDriverLongName(GDALGetDatasetDriver(dataset_))) + " (" + GDALGetDataTypeName(type) + ")";
        HasRange = IsIntegerType(type);
        if (HasRange) TypeRange(type, RangeMin, RangeMax);
        int has = 0;
        const double scale = GDALGetRasterScale(band_, &has);
        const double offset = GDALGetRasterOffset(band_, &has);
        const double unit = MetresPerUnit(GDALGetRasterUnitType(band_));
        HasUnits = true;
        MetresScale = (scale == 0.0 ? 1.0 : scale) * unit;
        MetresOffset = offset * unit;
        noData_ = GDALGetRasterNoDataValue(band_, &hasNoData_);
        return {};
    }

    Status ReadRow(int32_t row, double* values, uint8_t* valid) override {
        QuietErrors quiet;
        // Row 0 is the northern edge and column 0 the western one, however
        // the raster stores them.
        const int32_t stored = southUp_ ? Height - 1 - row : row;
        if (GDALRasterIO(band_, GF_Read, 0, stored, Width, 1, values, Width, 1, GDT_Float64, 0, 0) != CE_None)
            return Status::FileFailure("GDAL cannot read row " + std::to_string(row) + " (" + quiet.Last("read error") +
                                       ")");
        if (eastFirst_) std::reverse(values, values + Width);
        if (hasNoData_) {
            for (int32_t c = 0; c < Width; ++c)
                if (values[c] == noData_ || (std::isnan(noData_) && std::isnan(values[c]))) valid[c] = 0;
        }
        return {};
    }

private:
    // Which way the rows and columns run and how much ground a sample
    // covers, from the geotransform (none: north up, samples square).
    void ReadPlacement() {
        double t[6] = {0, 1, 0, 0, 0, -1};
        if (GDALGetGeoTransform(dataset_, t) != CE_None || t[2] != 0.0 || t[4] != 0.0) return;
        southUp_ = t[5] > 0.0;
        eastFirst_ = t[1] < 0.0;
        double dx = std::abs(t[1]), dy = std::abs(t[5]);
        // Degrees of latitude and longitude become metres at the raster's middle.
        const std::string_view crs = GDALGetProjectionRef(dataset_) ? GDALGetProjectionRef(dataset_) : "";
        if (crs.starts_with("GEOGCS") || crs.starts_with("GEOGCRS")) {
            constexpr double kMetresPerDegree = 111320.0;
            const double middle = (t[3] + t[5] * Height / 2.0) * 3.14159265358979323846 / 180.0;
            dx *= kMetresPerDegree * std::cos(middle);
            dy *= kMetresPerDegree;
        }
        if (std::isfinite(dx) && std::isfinite(dy) && dx > 0.0 && dy > 0.0) {
            PixelSizeX = dx;
            PixelSizeY = dy;
        }
    }

    GDALDatasetH dataset_ = nullptr;
    int32_t request_ = 0;
    bool southUp_ = false, eastFirst_ = false;
    GDALRasterBandH band_ = nullptr;
    int hasNoData_ = 0;
    double noData_ = 0.0;
};

}  // namespace

Result<std::unique_ptr<HeightSource>> OpenGdalSource(const std::string& path, const SourceRequest& request) {
    auto source = std::make_unique<GdalSource>();
    source->Request(request.Band);
    if (Status opened = source->Open(path); !opened) return opened;
    return std::unique_ptr<HeightSource>(std::move(source));
}

}  // namespace zq
