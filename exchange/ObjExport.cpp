#include "exchange/ObjExport.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <climits>
#include <cmath>

#include "exchange/ExchangeMessages.h"
#include "exchange/FileFormats.h"
#include "exchange/TerrainSurface.h"
#include "scene/FileSystem.h"

namespace zq {

// Rounds to whole millionths, then prints the integer and fractional parts as integers. 1.5 gives
// "1.5", 2 gives "2." and -0.0000001 gives "0." without a minus sign, because the sign is taken
// after rounding.
void AppendObjNumber(std::string& out, float value) {
    // A single times 10^6 is exact in double, so the rounding below is the
    // true nearest millionth with ties to even.
    const double scaled = std::nearbyint(static_cast<double>(value) * 1e6);
    char buf[64];
    // Written as a negated comparison so that NaN, which fails every comparison, enters this
    // branch too. The bound lies below the largest int64_t, about 9.22e18, so the cast further
    // down cannot overflow.
    if (!(std::fabs(scaled) < 9e18)) {
        // Infinite, NaN or so large that it is a whole number anyway.
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 0);
        out.append(buf, r.ptr);
        if (std::isfinite(value)) out += '.';
        return;
    }
    const int64_t k = static_cast<int64_t>(scaled);
    const uint64_t mag = k < 0 ? static_cast<uint64_t>(-k) : static_cast<uint64_t>(k);
    if (k < 0) out += '-';
    auto r = std::to_chars(buf, buf + sizeof buf, mag / 1000000u);
    out.append(buf, r.ptr);
    out += '.';
    uint32_t frac = static_cast<uint32_t>(mag % 1000000u);
    if (frac == 0) return;
    int digits = 6;
    // Ends because frac is not zero here. `digits` becomes the number of decimals left to print,
    // including leading zeros.
    while (frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    r = std::to_chars(buf, buf + sizeof buf, frac);
    // Puts back the zeros that an integer loses in front: for 0.05 frac goes from 50000 to 5 and
    // digits to 2, so one zero precedes the 5.
    out.append(static_cast<std::size_t>(digits - (r.ptr - buf)), '0');
    out.append(buf, r.ptr);
}

std::string GroupThousands(int64_t value, const std::string& separator) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three, but not
        // before the first: 1234567 with a comma becomes 1,234,567.
        if (i && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

namespace {

// A coordinate that is not a number is written as 0: no reader takes "nan".
void AppendFinite(std::string& s, float v) { AppendObjNumber(s, std::isfinite(v) ? v : 0.0f); }

void AppendVector(std::string& s, const char* head, float a, float b, float c, bool third = true) {
    s += head;
    AppendFinite(s, a);
    s += ' ';
    AppendFinite(s, b);
    if (third) {
        s += ' ';
        AppendFinite(s, c);
    }
    s += "\r\n";
}

}  // namespace

std::string ObjText(const Terrain& terrain, const TerrainMesh& mesh, const std::string& thousandsSeparator,
                    const ObjMaterial* material, bool waterPlane) {
    const int32_t P = mesh.PointsX;
    const int32_t Q = mesh.PointsZ;
    const int64_t faces = P > 1 && Q > 1 ? 2 * static_cast<int64_t>(P - 1) * (Q - 1) : 0;
    std::string s;
    s.reserve(static_cast<std::size_t>(P) * static_cast<std::size_t>(Q) * (material ? 100 : 40) +
              static_cast<std::size_t>(faces) * (material ? 60 : 24) + 256);
    s += "# Zyntra Quarrex v1.3\r\n";
    s += "# Terrain Size: " + std::to_string(terrain.PointsX) + " x " + std::to_string(terrain.PointsZ) + "\r\n";
    s += std::string("# Uses Water: ") + (terrain.WaterEnabled ? "True" : "False") + "\r\n";
    const bool water = waterPlane && terrain.WaterEnabled && P > 1 && Q > 1;
    s += "# Total Vertices: " + GroupThousands(static_cast<int64_t>(P) * Q + (water ? 4 : 0), thousandsSeparator) +
         "\r\n";
    s += "# Total Faces: " + GroupThousands(faces + (water ? 2 : 0), thousandsSeparator) + "\r\n";
    s += "\r\n";
    if (material) s += "mtllib " + material->MtlFile + "\r\n\r\n";
    s += "# OBJECT #\r\ng TERRAIN\r\n";
    if (material) s += "usemtl " + material->Name + "\r\n";
    s += "\r\n# Vertices #\r\n";
    // Z up: the world's (x, y, z) turned about the X axis to (x, -z, y), so
    // north stays north and nothing is mirrored.
    for (int32_t row = 0; row < Q; ++row)
        for (int32_t col = 0; col < P; ++col) {
            const Vector3D& v = mesh.Vertex(col, row);
            AppendVector(s, "v ", v.x, -v.z, v.y);
        }
    if (material) {
        s += "# Texture Coordinates #\r\n";
        for (int32_t row = 0; row < Q; ++row)
            for (int32_t col = 0; col < P; ++col) {
                const TexCoord2& uv = mesh.Ground(col, row);
                AppendVector(s, "vt ", uv.s, uv.t, 0.0f, false);
            }
        s += "# Normals #\r\n";
        for (int32_t row = 0; row < Q; ++row)
            for (int32_t col = 0; col < P; ++col) {
                const Vector3D n = PointNormal(mesh, col, row);
                AppendVector(s, "vn ", n.x, -n.z, n.y);
            }
    }
    s += "# Faces #\r\n\r\n";
    char buf[24];
    const auto put = [&](int64_t n, const char* after) {
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        s.append(buf, r.ptr);
        if (material) {
            // The same index for position, texture coordinate and normal.
            for (int i = 0; i < 2; ++i) {
                s += '/';
                s.append(buf, r.ptr);
            }
        }
        s += after;
    };
    // Every cell, both triangles facing +Z, split along the diagonal from
    // (row, col) to (row + 1, col + 1).
    for (int64_t row = 0; row + 1 < Q; ++row)
        for (int64_t col = 0; col + 1 < P; ++col) {
            const int64_t a = row * P + col + 1, b = a + 1, d = a + P, e = d + 1;
            s += "f ";
            put(a, " ");
            put(e, " ");
            put(b, "\r\nf ");
            put(a, " ");
            put(d, " ");
            put(e, "\r\n");
        }
    if (water) {
        // The corners north-west, north-east, south-east, south-west at 0 m;
        // with a material, a texture coordinate and a normal each so that
        // every index stays the same for all three.
        s += "\r\n# OBJECT #\r\ng WATER\r\n";
        if (material) s += "usemtl WATER\r\n";
        const int32_t corners[4][2] = {{0, 0}, {P - 1, 0}, {P - 1, Q - 1}, {0, Q - 1}};
        for (const auto& [col, row] : corners) {
            const Vector3D& v = mesh.Vertex(col, row);
            AppendVector(s, "v ", v.x, -v.z, 0.0f);
        }
        if (material) {
            for (const auto& [col, row] : corners) {
                const TexCoord2& uv = mesh.Water(col, row);
                AppendVector(s, "vt ", uv.s, uv.t, 0.0f, false);
            }
            for (int i = 0; i < 4; ++i) AppendVector(s, "vn ", 0.0f, 0.0f, 1.0f);
        }
        const int64_t nw = static_cast<int64_t>(P) * Q + 1, ne = nw + 1, se = nw + 2, sw = nw + 3;
        s += "f ";
        put(nw, " ");
        put(se, " ");
        put(ne, "\r\nf ");
        put(nw, " ");
        put(sw, " ");
        put(se, "\r\n");
    }
    return s;
}

Status WriteObjFile(const std::string& path, const Terrain& terrain, const TerrainMesh& mesh,
                    const std::string& thousandsSeparator, bool waterPlane) {
    const std::string text = ObjText(terrain, mesh, thousandsSeparator, nullptr, waterPlane);
    return WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string MtlText(const ObjMaterial& material) {
    std::string text = "# Zyntra Quarrex v1.3\r\n";
    text += "newmtl " + material.Name + "\r\n";
    text += "Ka 1. 1. 1.\r\nKd 1. 1. 1.\r\nKs 0. 0. 0.\r\nd 1.\r\nillum 1\r\n";
    text += "map_Kd " + material.TextureFile + "\r\n";
    // The water plane's: plain water blue, partly see-through.
    if (material.Water)
        text += "newmtl WATER\r\nKa 0.1 0.2 0.4\r\nKd 0.2 0.4 0.8\r\nKs 0. 0. 0.\r\nd 0.7\r\nillum 1\r\n";
    return text;
}

// Drops the folder and the last extension: maps/hill.v2.obj gives hill.v2.mtl and
// hill.v2-ground.png. A dot in first place is not taken for an extension, so the name cannot
// become empty that way.
ObjMaterial TexturedObjNames(const std::string& objPath) {
    std::string name = objPath;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    ObjMaterial m;
    m.MtlFile = name + ".mtl";
    m.TextureFile = name + "-ground.png";
    return m;
}

Status WriteTexturedObjFiles(const std::string& path, const Terrain& terrain, const TerrainMesh& mesh,
                             const std::string& thousandsSeparator, const std::string& appFolder, Platform& pictures,
                             bool waterPlane) {
    const auto failAt = [](const std::string& p, const std::string& reason) { return Status::FileFailure(reason, p); };
    const Result<std::vector<uint8_t>> png = GroundTexturePng(terrain, appFolder, pictures);
    if (!png) return failAt(path, png.Error().Message());
    AtomicFileWriter obj(path);
    if (!obj.Ok()) return failAt(path, obj.Error());
    // The side files go beside the file the .obj replaces, named after it:
    // through a link, that is where the .obj's mtllib and map_Kd are looked up.
    const std::string& target = obj.Target();
    ObjMaterial material = TexturedObjNames(target);
    material.Water = waterPlane && terrain.WaterEnabled;
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    AtomicFileWriter ground(folder + material.TextureFile);
    AtomicFileWriter mtl(folder + material.MtlFile);
    const std::string mtlText = MtlText(material);
    const std::string objText = ObjText(terrain, mesh, thousandsSeparator, &material, waterPlane);
    struct Piece {
        AtomicFileWriter& file;
        std::string path;
        const void* data;
        std::size_t size;
    };
    const Piece pieces[] = {{ground, folder + material.TextureFile, png->data(), png->size()},
                            {mtl, folder + material.MtlFile, mtlText.data(), mtlText.size()},
                            {obj, path, objText.data(), objText.size()}};
    // None is put in place until all three are whole on disk: a full disk
    // leaves the old .obj with its own .mtl and texture, not with new ones.
    for (const Piece& p : pieces)
        if (!p.file.Write(static_cast<const uint8_t*>(p.data), p.size) || !p.file.Flush())
            return failAt(p.path, p.file.Error());
    for (const Piece& p : pieces)
        if (!p.file.Commit()) return failAt(p.path, p.file.Error());
    return {};
}

bool ExportObj(const Terrain& terrain, const TerrainMesh& mesh, const DocumentState& doc, Platform& platform,
               const std::string& thousandsSeparator, std::string* writtenTo) {
    if (!doc.TerrainPresent) return false;
    FileDialogOptions o;
    o.title = "Export 3D Object...";
    o.filter = DialogFilter({".obj"});
    o.defaultExtension = "obj";
    o.promptOverwrite = true;
    const std::string path = platform.ShowSaveDialog(o);
    if (path.empty()) return false;
    const Status written = WriteObjFile(path, terrain, mesh, thousandsSeparator);
    if (written) {
        if (writtenTo) *writtenTo = path;
        return true;
    }
    ReportWriteFailure(platform, written);
    return false;
}

std::string LocaleThousandsSeparator() {
    // A private locale object: the process-wide locale stays "C" for every
    // other number the editor writes.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return "";
    const char* grouping = nl_langinfo_l(GROUPING, loc);
    // Copied into a string because the text belongs to the locale object, which is freed below.
    std::string sep = nl_langinfo_l(THOUSEP, loc);
    // The first grouping byte is the size of the lowest digit group; zero or less, or CHAR_MAX,
    // means that the locale does not group, so its separator is dropped.
    if (!grouping || grouping[0] <= 0 || grouping[0] == CHAR_MAX) sep.clear();
    freelocale(loc);
    return sep;
}

}  // namespace zq
