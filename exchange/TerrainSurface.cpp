#include "exchange/TerrainSurface.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "picture/AppPath.h"
#include "picture/PngWrite.h"
#include "picture/mPictureLoader.h"
#include "scene/FileSystem.h"

namespace zq {

Vector3D PointNormal(const TerrainMesh& mesh, int32_t col, int32_t row) {
    // At an edge the missing neighbour is replaced by the point itself, so the slope there spans
    // one cell instead of two.
    const int32_t c0 = std::max(col - 1, 0), c1 = std::min(col + 1, mesh.PointsX - 1);
    const int32_t r0 = std::max(row - 1, 0), r1 = std::min(row + 1, mesh.PointsZ - 1);
    const Vector3D &w = mesh.Vertex(c0, row), &e = mesh.Vertex(c1, row);
    const Vector3D &n = mesh.Vertex(col, r0), &s = mesh.Vertex(col, r1);
    // (along z) x (along x): up for a ground seen from above.
    const double dx = static_cast<double>(e.x) - w.x, hx = static_cast<double>(e.y) - w.y;
    const double dz = static_cast<double>(s.z) - n.z, hz = static_cast<double>(s.y) - n.y;
    // Ground rising 2 over dx = 2, level along dz = 2, gives (-4, 4, 0), which normalises to about
    // (-0.71, 0.71, 0): leaning away from the rise.
    const double nx = -dz * hx, ny = dz * dx, nz = -dx * hz;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Written as a negated comparison so that NaN is caught along with zero; a one-point mesh also
    // ends here.
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 1.0f, 0.0f};
    return {static_cast<float>(nx / length), static_cast<float>(ny / length), static_cast<float>(nz / length)};
}

Result<std::vector<uint8_t>> TexturePng(const std::string& stored, const std::string& what,
                                        const std::string& appFolder, Platform& pictures) {
    const std::string path = ResolveAppFile(appFolder, stored);
    // A name with a control character names no file, and is not shown as it
    // stands (it could drive the terminal the message goes to).
    if (HasControlCharacters(stored)) return Status::FileFailure("the " + what + "'s name holds a control character");
    if (path.empty())
        return Status::FileFailure(stored.empty()
                                       ? "the terrain names no " + what
                                       : "the " + what + " " + stored + " is not inside the application folder");
    cDIBSection image;
    const LoadImageResult r = LoadImageFile(path, image, pictures);
    if (r != LoadImageOk) {
        std::string reason = LoadImageFailureText(path, r);
        if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n')) reason.pop_back();
        return Status::FileFailure("the " + what + " " + stored + " cannot be read: " + reason);
    }
    const DecodedPicture picture = image.ToPicture();
    return EncodePng(PngPicture::Rgb8(picture.width, picture.height, picture.rgb));
}

Result<std::vector<uint8_t>> GroundTexturePng(const Terrain& terrain, const std::string& appFolder,
                                              Platform& pictures) {
    return TexturePng(terrain.GroundTexture, "ground texture", appFolder, pictures);
}

}  // namespace zq
