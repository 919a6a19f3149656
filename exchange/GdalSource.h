#pragma once

// GIS rasters (GeoTIFF, ESRI ASCII grid, SRTM, ERDAS Imagine, ...) as a
// height source through GDAL's library. No Qt here.

#include <memory>
#include <string>

#include "exchange/HeightData.h"

namespace zq {

// Opens the raster at `path` with one of the drivers of the GIS formats of
// the format table (FileFormats.h; never a driver that follows references to
// other files or the network, such as VRT). The request's band (the first
// when it names none) is the source: values in metres after the band's
// scale and offset (and feet turned into metres), the band's nodata value as
// nodata, the type's range for integer bands; rows from north to south and
// columns from west to east whichever way the geotransform stores them, the
// samples' ground size from it (degrees turned into metres). A GeoTIFF
// marked as the editor's own export holds world heights. A File failure
// when GDAL cannot open it, a Usage failure when it has no such band.
Result<std::unique_ptr<HeightSource>> OpenGdalSource(const std::string& path, const SourceRequest& request = {});

// Longitude and latitude (WGS 84, degrees) in the coordinate system of the
// WKT `crs`, through GDAL's OSR. A Usage failure when the source names no
// coordinate system or the point has no place in it.
struct CrsPoint {
    double X = 0.0, Y = 0.0;
};
Result<CrsPoint> LonLatToCrs(const std::string& crs, double lon, double lat);

// The metadata item the editor's own GeoTIFF export carries: its heights are
// the world's, in metres, and the raster is a whole terrain.
inline constexpr const char* kWorldHeightsKey = "ZYNTRAQUARREX_HEIGHTS";
inline constexpr const char* kWorldHeightsValue = "world metres";

}  // namespace zq
