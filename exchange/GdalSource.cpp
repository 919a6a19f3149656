#include "exchange/GdalSource.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <limits.h>
#include <ogr_srs_api.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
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
const char* const kDrivers[] = {"GTiff", "AAIGrid", "SRTMHGT", "HFA",  "USGSDEM", "GSAG", "GSBG",
                                "GS7BG", "BT",      "DTED",    "EHdr", "netCDF",  nullptr};

// 1048576 samples, so the longest row allowed takes 8 MiB as doubles.
constexpr int32_t kLongestSide = 1 << 20;

// GDAL keeps decoded blocks in a cache of its own; capped, so that reading a
// large raster costs a bounded amount of memory whatever the machine has.
constexpr int64_t kBlockCacheBytes = int64_t{64} << 20;

// A raster larger than this on a side is read at this size (its longer side),
// from an overview when it has one, else by taking every so many samples: a
// terrain of at most 512 points a side needs no more, and the reading then
// costs a bounded number of rows however large the raster claims to be.
constexpr int32_t kReadSide = 2048;

// The most block bytes a reading may decode, whatever the file's size: a file
// of a few hundred kilobytes can describe terabytes of (empty) blocks. Larger
// files may decode this many times their own bytes.
constexpr int64_t kDecodeBudgetBytes = int64_t{512} << 20;
constexpr int64_t kDecodePerFileByte = 8;

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        GDALSetCacheMax64(kBlockCacheBytes);
    });
}

// A name as a message may show it: control characters as '?'.
std::string Shown(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (HasControlCharacters(std::string_view(&c, 1))) c = '?';
    return out;
}

// The folder part of a path ("" for a bare name: the working folder).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

bool Within(const std::string& real, const std::string& folder) {
    if (folder.empty() || real.empty()) return false;
    if (folder == "/") return true;
    return real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 && real[folder.size()] == '/';
}

// Ok when the source itself may be handed to GDAL: a regular file on disk (a
// FIFO or a device named like a raster would make the open wait or read for
// ever, and a name that is no file, such as /vsicurl/..., GDAL would take as
// one of its virtual paths, which fetch from the network or inside archives).
Status CheckSourceFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Status::FileFailure(std::string("cannot open: ") + std::strerror(errno), path);
    if (!S_ISREG(st.st_mode)) return Status::FileFailure("it is not a regular file", path);
    return {};
}

// Every file GDAL would read for the dataset (an HFA image names its
// external data file by any path it likes; a raster has side files for
// overviews and metadata) must be a regular file in the source's own folder
// or below it, reached without a link that leads out: a raster must not make
// the import read other files, devices or pipes. The source's folder is taken
// both as named and as it really is (the source may be a link). The total
// bytes of the files, for the decode budget, go to `bytes`.
Status CheckFileList(GDALDatasetH dataset, const std::string& path, int64_t& bytes) {
    bytes = 0;
    const std::string folders[2] = {RealPath(FolderOf(path)), FolderOf(RealPath(path))};
    char** list = GDALGetFileList(dataset);
    Status verdict;
    for (char** f = list; f && *f && verdict; ++f) {
        const std::string file = *f;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) continue;  // not there: nothing of it is read
        const std::string real = RealPath(file);
        if (!Within(real, folders[0]) && !Within(real, folders[1])) {
            verdict =
                Status::FileFailure("it refers to " + Shown(file) + (S_ISLNK(st.st_mode) ? ", which leads" : ",") +
                                        " outside its own folder; a raster is read only with the files "
                                        "beside it",
                                    path);
        } else if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            verdict = Status::FileFailure("it refers to " + Shown(file) + ", which is not a regular file", path);
        } else {
            bytes += static_cast<int64_t>(st.st_size);
        }
    }
    CSLDestroy(list);
    return verdict;
}

std::string Megabytes(double bytes) {
    const double mb = bytes / (1024.0 * 1024.0);
    if (mb >= 1024.0 * 1024.0) return std::to_string(std::llround(mb / (1024.0 * 1024.0))) + " TB";
    if (mb >= 1024.0) return std::to_string(std::llround(mb / 1024.0)) + " GB";
    return std::to_string(std::llround(std::max(mb, 1.0))) + " MB";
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

// Other types, floating point among them, give false, and Open then sets no range.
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

// The default case serves GDT_Int32, so call this only for types IsIntegerType accepts.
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
    // The survey foot is slightly longer: 10000 ft come to 3048.006 m instead of 3048 m.
    if (u == "us-ft" || u == "us survey foot" || u == "ftus") return 1200.0 / 3937.0;
    // An empty or unrecognised unit counts as metres.
    return 1.0;
}

class GdalSource final : public HeightSource {
public:
    ~GdalSource() override {
        if (dataset_) GDALClose(dataset_);
    }

    Status Open(const std::string& path) {
        RegisterDrivers();
        if (Status regular = CheckSourceFile(path); !regular) return regular;
        QuietErrors quiet;
        dataset_ = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, kDrivers, nullptr, nullptr);
        if (!dataset_)
            return Status::FileFailure("GDAL cannot read it as a raster (" + quiet.Last("unknown format") + ")", path);
        if (Status files = CheckFileList(dataset_, path, fileBytes_); !files) return files;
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
        storedPixelX_ = PixelSizeX;
        storedPixelY_ = PixelSizeY;
        storedGeoDX_ = GeoDX;
        storedGeoDY_ = GeoDY;
        storedGeoX0_ = GeoX0;
        storedGeoY0_ = GeoY0;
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
        return PlanReading();
    }

    Status ReadPart(int32_t x0, int32_t y0, int32_t w, int32_t h, bool& taken) override {
        taken = true;
        const int32_t W = GDALGetRasterXSize(dataset_), H = GDALGetRasterYSize(dataset_);
        x0 = std::clamp(x0, 0, W - 1);
        y0 = std::clamp(y0, 0, H - 1);
        w = std::clamp(w, 1, W - x0);
        h = std::clamp(h, 1, H - y0);
        StoredWidth = W;
        StoredHeight = H;
        Width = w;
        Height = h;
        Part = true;
        PartX0 = x0;
        PartY0 = y0;
        PixelSizeX = storedPixelX_;
        PixelSizeY = storedPixelY_;
        GeoDX = storedGeoDX_;
        GeoDY = storedGeoDY_;
        GeoX0 = storedGeoX0_ + x0 * storedGeoDX_;
        GeoY0 = storedGeoY0_ + y0 * storedGeoDY_;
        read_ = band_;
        readX_ = w;
        readY_ = h;
        // The part's corner in the file's own order of rows and columns.
        fileX_ = eastFirst_ ? W - x0 - w : x0;
        fileY_ = southUp_ ? H - y0 - h : y0;
        int bx = 0, by = 0;
        GDALGetBlockSize(read_, &bx, &by);
        bx = std::max(bx, 1);
        by = std::max(by, 1);
        // A part that starts inside a block touches one more of them.
        const double blocksAcross = std::min<double>(w, std::ceil(static_cast<double>(w) / bx) + 1.0);
        const double blockRows = std::min<double>(h, std::ceil(static_cast<double>(h) / by) + 1.0);
        return WithinBudget(w, h, bx, by, blocksAcross, blockRows);
    }

    Status ReadWhole() override { return PlanReading(); }

    Status ReadRow(int32_t row, double* values, uint8_t* valid) override {
        if (KeepReading && !KeepReading()) return Status::FileFailure("the reading was cancelled");
        QuietErrors quiet;
        // Row 0 is the northern edge and column 0 the western one, however
        // the raster stores them.
        const int32_t stored = southUp_ ? Height - 1 - row : row;
        if (ReadLine(stored, values) != CE_None)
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
        // The samples' place as they are read: north row and west column first.
        if (std::isfinite(t[0]) && std::isfinite(t[3]) && dx > 0.0 && dy > 0.0 && std::isfinite(dx + dy)) {
            HasGeo = true;
            GeoDX = dx;
            GeoDY = -dy;
            GeoX0 = eastFirst_ ? t[0] + t[1] * Width : t[0];
            GeoY0 = southUp_ ? t[3] + t[5] * Height : t[3];
            Crs = std::string(crs);
        }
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

    // What is read for the band: the band itself, or its smallest overview of
    // at least the read size when the raster is larger than kReadSide; and
    // whether that reading stays within the decode budget. Width and Height
    // become the size read (StoredWidth and StoredHeight keep the raster's
    // own), each sample covering as much more ground.
    Status PlanReading() {
        const int32_t w = GDALGetRasterXSize(dataset_), h = GDALGetRasterYSize(dataset_);
        Part = false;
        PartX0 = PartY0 = 0;
        fileX_ = fileY_ = 0;
        GeoX0 = storedGeoX0_;
        GeoY0 = storedGeoY0_;
        StoredWidth = w;
        StoredHeight = h;
        Width = w;
        Height = h;
        if (std::max(w, h) > kReadSide) {
            const double scale = static_cast<double>(kReadSide) / std::max(w, h);
            Width = std::clamp(static_cast<int32_t>(std::lround(w * scale)), 2, kReadSide);
            Height = std::clamp(static_cast<int32_t>(std::lround(h * scale)), 2, kReadSide);
        }
        PixelSizeX = storedPixelX_ * w / Width;
        PixelSizeY = storedPixelY_ * h / Height;
        // A sample read covers as much more of the coordinate system too.
        GeoDX = storedGeoDX_ * w / Width;
        GeoDY = storedGeoDY_ * h / Height;
        read_ = band_;
        const int overviews = GDALGetOverviewCount(band_);
        for (int i = 0; i < overviews; ++i) {
            GDALRasterBandH o = GDALGetOverview(band_, i);
            if (!o) continue;
            const int ox = GDALGetRasterBandXSize(o), oy = GDALGetRasterBandYSize(o);
            if (ox >= Width && oy >= Height &&
                int64_t{ox} * oy < int64_t{GDALGetRasterBandXSize(read_)} * GDALGetRasterBandYSize(read_))
                read_ = o;
        }
        readX_ = GDALGetRasterBandXSize(read_);
        readY_ = GDALGetRasterBandYSize(read_);

        // Each line read touches the blocks along one stored line. A row of
        // blocks that fits the cache is decoded once for all its lines; one
        // that does not is decoded again for every line.
        int bx = 0, by = 0;
        GDALGetBlockSize(read_, &bx, &by);
        bx = std::max(bx, 1);
        by = std::max(by, 1);
        const double blocksAcross = std::min<double>(Width, std::ceil(static_cast<double>(readX_) / bx));
        const double blockRows = std::min<double>(Height, std::ceil(static_cast<double>(readY_) / by));
        return WithinBudget(w, h, bx, by, blocksAcross, blockRows);
    }

    // Whether decoding `blockRows` rows of `blocksAcross` blocks for Height
    // lines stays within the decode budget (a w x h reading, for the message).
    Status WithinBudget(int32_t w, int32_t h, int bx, int by, double blocksAcross, double blockRows) const {
        const double blockBytes =
            static_cast<double>(bx) * by * std::max(GDALGetDataTypeSizeBytes(GDALGetRasterDataType(read_)), 1);
        const double rowBytes = blocksAcross * blockBytes;
        const double work = rowBytes <= kBlockCacheBytes ? blockRows * rowBytes : Height * rowBytes;
        const double budget =
            std::max<double>(kDecodeBudgetBytes, kDecodePerFileByte * static_cast<double>(fileBytes_));
        if (work > budget)
            return Status::FileFailure("reading its " + std::to_string(w) + " x " + std::to_string(h) +
                                       " samples (blocks of " + std::to_string(bx) + " x " + std::to_string(by) +
                                       ") would decode about " + Megabytes(work) +
                                       ", more than this import decodes for a file of its size (" + Megabytes(budget) +
                                       "); overviews (gdaladdo) make it readable");
        return {};
    }

    // Line `line` of the size read: a stored line when the raster is read as
    // it is, else the nearest stored line's samples at the read spacing.
    CPLErr ReadLine(int32_t line, double* values) {
        if (readX_ == Width && readY_ == Height)
            return GDALRasterIO(read_, GF_Read, fileX_, fileY_ + line, Width, 1, values, Width, 1, GDT_Float64, 0, 0);
        const int32_t y0 = static_cast<int32_t>(static_cast<int64_t>(line) * readY_ / Height);
        const int32_t y1 = static_cast<int32_t>(static_cast<int64_t>(line + 1) * readY_ / Height);
        return GDALRasterIO(read_, GF_Read, 0, y0, readX_, std::max(y1 - y0, 1), values, Width, 1, GDT_Float64, 0, 0);
    }

    GDALDatasetH dataset_ = nullptr;
    int32_t request_ = 0;
    bool southUp_ = false, eastFirst_ = false;
    double storedPixelX_ = 0.0, storedPixelY_ = 0.0;
    double storedGeoDX_ = 1.0, storedGeoDY_ = -1.0;
    double storedGeoX0_ = 0.0, storedGeoY0_ = 0.0;
    int32_t fileX_ = 0, fileY_ = 0;  // the corner of the part read, in the file's order
    int64_t fileBytes_ = 0;
    GDALRasterBandH read_ = nullptr;
    int32_t readX_ = 0, readY_ = 0;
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

Result<CrsPoint> LonLatToCrs(const std::string& crs, double lon, double lat) {
    if (crs.empty()) return Status::UsageMistake("the source names no coordinate system; give --centre X,Y");
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    OGRSpatialReferenceH to = OSRNewSpatialReference(crs.c_str());
    OGRSpatialReferenceH from = OSRNewSpatialReference(nullptr);
    OGRCoordinateTransformationH transform = nullptr;
    Result<CrsPoint> out =
        Status::UsageMistake("longitude and latitude have no place in the source's coordinate system");
    if (to && from && OSRSetWellKnownGeogCS(from, "WGS84") == OGRERR_NONE) {
        // Longitude first, whatever order the systems name their axes in.
        OSRSetAxisMappingStrategy(from, OAMS_TRADITIONAL_GIS_ORDER);
        OSRSetAxisMappingStrategy(to, OAMS_TRADITIONAL_GIS_ORDER);
        transform = OCTNewCoordinateTransformation(from, to);
        double x = lon, y = lat;
        if (transform && OCTTransform(transform, 1, &x, &y, nullptr) && std::isfinite(x) && std::isfinite(y))
            out = CrsPoint{x, y};
    }
    if (transform) OCTDestroyCoordinateTransformation(transform);
    if (from) OSRDestroySpatialReference(from);
    if (to) OSRDestroySpatialReference(to);
    CPLPopErrorHandler();
    return out;
}

}  // namespace zq
