// GDAL's library is loaded the first time one of its functions is called,
// not when the program starts: it brings about a hundred shared libraries
// with it, and loading and binding them cost every start of the editor and
// of quarrex tens of milliseconds, though most runs never read a GIS raster.
//
// These definitions stand in for the GDAL functions the exchange code calls
// (the same names and types, from GDAL's headers); each looks the real one
// up in the library on its first call. When the library cannot be loaded
// every call fails the way GDAL's own calls fail (no dataset, CE_Failure)
// and the last error message says why. A GDAL function the code starts
// calling needs a line here: the link names any that is missing.

#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <dlfcn.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <mutex>

namespace {

void* Library() {
    static void* handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { handle = dlopen(ZQ_GDAL_SONAME, RTLD_NOW | RTLD_LOCAL); });
    return handle;
}

template <class F>
F* Real(const char* name) {
    void* handle = Library();
    return handle ? reinterpret_cast<F*>(dlsym(handle, name)) : nullptr;
}

constexpr const char* kNoLibrary = "GDAL's library (" ZQ_GDAL_SONAME ") could not be loaded";

}  // namespace

// The function's real address, looked up once.
#define ZQ_GDAL_REAL(name) static auto* const real = Real<decltype(name)>(#name)

extern "C" {

void CPL_STDCALL CPLErrorReset() {
    ZQ_GDAL_REAL(CPLErrorReset);
    if (real) real();
}
const char* CPL_STDCALL CPLGetLastErrorMsg() {
    ZQ_GDAL_REAL(CPLGetLastErrorMsg);
    return real ? real() : kNoLibrary;
}
CPLErr CPL_STDCALL CPLGetLastErrorType() {
    ZQ_GDAL_REAL(CPLGetLastErrorType);
    return real ? real() : CE_Failure;
}
void CPL_STDCALL CPLPopErrorHandler() {
    ZQ_GDAL_REAL(CPLPopErrorHandler);
    if (real) real();
}
void CPL_STDCALL CPLQuietErrorHandler(CPLErr kind, CPLErrorNum number, const char* message) {
    ZQ_GDAL_REAL(CPLQuietErrorHandler);
    if (real) real(kind, number, message);
}
void CPL_STDCALL CPLPushErrorHandler(CPLErrorHandler handler) {
    ZQ_GDAL_REAL(CPLPushErrorHandler);
    if (!real) return;
    // GDAL's own quiet handler, not the stand-in above: no call back through it.
    if (handler == &CPLQuietErrorHandler)
        handler = Real<void CPL_STDCALL(CPLErr, CPLErrorNum, const char*)>("CPLQuietErrorHandler");
    if (handler) real(handler);
}

void CPL_STDCALL CSLDestroy(char** list) {
    ZQ_GDAL_REAL(CSLDestroy);
    if (real) real(list);
}

void CPL_STDCALL GDALAllRegister() {
    ZQ_GDAL_REAL(GDALAllRegister);
    if (real) real();
}
void CPL_STDCALL GDALClose(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALClose);
    if (real) real(dataset);
}
GDALDatasetH CPL_STDCALL GDALCreate(GDALDriverH driver, const char* path, int xSize, int ySize, int bands,
                                    GDALDataType type, CSLConstList options) {
    ZQ_GDAL_REAL(GDALCreate);
    return real ? real(driver, path, xSize, ySize, bands, type, options) : nullptr;
}
void CPL_STDCALL GDALGetBlockSize(GDALRasterBandH band, int* x, int* y) {
    ZQ_GDAL_REAL(GDALGetBlockSize);
    if (real) {
        real(band, x, y);
        return;
    }
    if (x) *x = 0;
    if (y) *y = 0;
}
int CPL_STDCALL GDALGetDataTypeSizeBytes(GDALDataType type) {
    ZQ_GDAL_REAL(GDALGetDataTypeSizeBytes);
    return real ? real(type) : 0;
}
const char* CPL_STDCALL GDALGetDataTypeName(GDALDataType type) {
    ZQ_GDAL_REAL(GDALGetDataTypeName);
    const char* name = real ? real(type) : nullptr;
    return name ? name : "Unknown";
}
GDALDriverH CPL_STDCALL GDALGetDatasetDriver(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALGetDatasetDriver);
    return real ? real(dataset) : nullptr;
}
GDALDriverH CPL_STDCALL GDALGetDriverByName(const char* name) {
    ZQ_GDAL_REAL(GDALGetDriverByName);
    return real ? real(name) : nullptr;
}
const char* CPL_STDCALL GDALGetDriverLongName(GDALDriverH driver) {
    ZQ_GDAL_REAL(GDALGetDriverLongName);
    const char* name = real ? real(driver) : nullptr;
    return name ? name : "";
}
CPLErr CPL_STDCALL GDALGetGeoTransform(GDALDatasetH dataset, double* transform) {
    ZQ_GDAL_REAL(GDALGetGeoTransform);
    return real ? real(dataset, transform) : CE_Failure;
}
const char* CPL_STDCALL GDALGetMetadataItem(GDALMajorObjectH object, const char* name, const char* domain) {
    ZQ_GDAL_REAL(GDALGetMetadataItem);
    return real ? real(object, name, domain) : nullptr;
}
const char* CPL_STDCALL GDALGetProjectionRef(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALGetProjectionRef);
    return real ? real(dataset) : nullptr;
}
char** CPL_STDCALL GDALGetFileList(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALGetFileList);
    return real ? real(dataset) : nullptr;
}
GDALRasterBandH CPL_STDCALL GDALGetOverview(GDALRasterBandH band, int i) {
    ZQ_GDAL_REAL(GDALGetOverview);
    return real ? real(band, i) : nullptr;
}
int CPL_STDCALL GDALGetOverviewCount(GDALRasterBandH band) {
    ZQ_GDAL_REAL(GDALGetOverviewCount);
    return real ? real(band) : 0;
}
GDALRasterBandH CPL_STDCALL GDALGetRasterBand(GDALDatasetH dataset, int band) {
    ZQ_GDAL_REAL(GDALGetRasterBand);
    return real ? real(dataset, band) : nullptr;
}
int CPL_STDCALL GDALGetRasterBandXSize(GDALRasterBandH band) {
    ZQ_GDAL_REAL(GDALGetRasterBandXSize);
    return real ? real(band) : 0;
}
int CPL_STDCALL GDALGetRasterBandYSize(GDALRasterBandH band) {
    ZQ_GDAL_REAL(GDALGetRasterBandYSize);
    return real ? real(band) : 0;
}
int CPL_STDCALL GDALGetRasterCount(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALGetRasterCount);
    return real ? real(dataset) : 0;
}
GDALDataType CPL_STDCALL GDALGetRasterDataType(GDALRasterBandH band) {
    ZQ_GDAL_REAL(GDALGetRasterDataType);
    return real ? real(band) : GDT_Unknown;
}
double CPL_STDCALL GDALGetRasterNoDataValue(GDALRasterBandH band, int* has) {
    ZQ_GDAL_REAL(GDALGetRasterNoDataValue);
    if (real) return real(band, has);
    if (has) *has = 0;
    return 0.0;
}
double CPL_STDCALL GDALGetRasterOffset(GDALRasterBandH band, int* has) {
    ZQ_GDAL_REAL(GDALGetRasterOffset);
    if (real) return real(band, has);
    if (has) *has = 0;
    return 0.0;
}
double CPL_STDCALL GDALGetRasterScale(GDALRasterBandH band, int* has) {
    ZQ_GDAL_REAL(GDALGetRasterScale);
    if (real) return real(band, has);
    if (has) *has = 0;
    return 1.0;
}
const char* CPL_STDCALL GDALGetRasterUnitType(GDALRasterBandH band) {
    ZQ_GDAL_REAL(GDALGetRasterUnitType);
    const char* unit = real ? real(band) : nullptr;
    return unit ? unit : "";
}
int CPL_STDCALL GDALGetRasterXSize(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALGetRasterXSize);
    return real ? real(dataset) : 0;
}
int CPL_STDCALL GDALGetRasterYSize(GDALDatasetH dataset) {
    ZQ_GDAL_REAL(GDALGetRasterYSize);
    return real ? real(dataset) : 0;
}
GDALDatasetH CPL_STDCALL GDALOpenEx(const char* path, unsigned int flags, const char* const* drivers,
                                    const char* const* options, const char* const* siblings) {
    ZQ_GDAL_REAL(GDALOpenEx);
    return real ? real(path, flags, drivers, options, siblings) : nullptr;
}
CPLErr CPL_STDCALL GDALRasterIO(GDALRasterBandH band, GDALRWFlag direction, int x, int y, int xSize, int ySize,
                                void* buffer, int bufferX, int bufferY, GDALDataType type, int pixelSpace,
                                int lineSpace) {
    ZQ_GDAL_REAL(GDALRasterIO);
    return real ? real(band, direction, x, y, xSize, ySize, buffer, bufferX, bufferY, type, pixelSpace, lineSpace)
                : CE_Failure;
}
void CPL_STDCALL GDALSetCacheMax64(GIntBig bytes) {
    ZQ_GDAL_REAL(GDALSetCacheMax64);
    if (real) real(bytes);
}
CPLErr CPL_STDCALL GDALSetGeoTransform(GDALDatasetH dataset, double* transform) {
    ZQ_GDAL_REAL(GDALSetGeoTransform);
    return real ? real(dataset, transform) : CE_Failure;
}
CPLErr CPL_STDCALL GDALSetMetadataItem(GDALMajorObjectH object, const char* name, const char* value,
                                       const char* domain) {
    ZQ_GDAL_REAL(GDALSetMetadataItem);
    return real ? real(object, name, value, domain) : CE_Failure;
}
CPLErr CPL_STDCALL GDALSetRasterUnitType(GDALRasterBandH band, const char* unit) {
    ZQ_GDAL_REAL(GDALSetRasterUnitType);
    return real ? real(band, unit) : CE_Failure;
}
GByte* VSIGetMemFileBuffer(const char* path, vsi_l_offset* length, int seize) {
    ZQ_GDAL_REAL(VSIGetMemFileBuffer);
    return real ? real(path, length, seize) : nullptr;
}
int VSIUnlink(const char* path) {
    ZQ_GDAL_REAL(VSIUnlink);
    return real ? real(path) : -1;
}
CPLErr CPL_STDCALL GDALSetProjection(GDALDatasetH dataset, const char* wkt) {
    ZQ_GDAL_REAL(GDALSetProjection);
    return real ? real(dataset, wkt) : CE_Failure;
}

// Coordinate systems (OSR), for a centre given as longitude and latitude.
OGRSpatialReferenceH CPL_STDCALL OSRNewSpatialReference(const char* wkt) {
    ZQ_GDAL_REAL(OSRNewSpatialReference);
    return real ? real(wkt) : nullptr;
}
void CPL_STDCALL OSRDestroySpatialReference(OGRSpatialReferenceH srs) {
    ZQ_GDAL_REAL(OSRDestroySpatialReference);
    if (real) real(srs);
}
OGRErr OSRSetWellKnownGeogCS(OGRSpatialReferenceH srs, const char* name) {
    ZQ_GDAL_REAL(OSRSetWellKnownGeogCS);
    return real ? real(srs, name) : OGRERR_FAILURE;
}
void OSRSetAxisMappingStrategy(OGRSpatialReferenceH srs, OSRAxisMappingStrategy strategy) {
    ZQ_GDAL_REAL(OSRSetAxisMappingStrategy);
    if (real) real(srs, strategy);
}
OGRCoordinateTransformationH CPL_STDCALL OCTNewCoordinateTransformation(OGRSpatialReferenceH from,
                                                                        OGRSpatialReferenceH to) {
    ZQ_GDAL_REAL(OCTNewCoordinateTransformation);
    return real ? real(from, to) : nullptr;
}
void CPL_STDCALL OCTDestroyCoordinateTransformation(OGRCoordinateTransformationH transform) {
    ZQ_GDAL_REAL(OCTDestroyCoordinateTransformation);
    if (real) real(transform);
}
int CPL_STDCALL OCTTransform(OGRCoordinateTransformationH transform, int count, double* x, double* y, double* z) {
    ZQ_GDAL_REAL(OCTTransform);
    return real ? real(transform, count, x, y, z) : FALSE;
}

}  // extern "C"
