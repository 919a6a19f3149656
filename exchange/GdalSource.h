#pragma once

// GIS rasters (GeoTIFF, ESRI ASCII grid, SRTM, ERDAS Imagine, ...) as a
// height source through GDAL's library. No Qt here.

#include <memory>
#include <string>

#include "exchange/HeightData.h"

namespace zq {

// Opens the raster at `path` with one of the drivers of the GIS formats of
// the format table (FileFormats.h; never a driver that follows references to
// other files or the network, such as VRT). Its first band is the source:
// values in metres after the band's scale and offset (and feet turned into
// metres), the band's nodata value as nodata, the type's range for integer
// bands. A failure when GDAL cannot open it.
// The request is the opener's (HeightOpener): nothing of it applies to a raster.
Result<std::unique_ptr<HeightSource>> OpenGdalSource(const std::string& path, const SourceRequest& request = {});

}  // namespace zq
