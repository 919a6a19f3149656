#include "exchange/ObjExport.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <climits>
#include <cmath>

#include "exchange/ExchangeMessages.h"
#include "exchange/FileFormats.h"
#include "scene/FileSystem.h"

namespace zq {

void AppendObjNumber(std::string& out, float value) {
    // A single times 10^6 is exact in double, so the rounding below is the
    // true nearest millionth with ties to even.
    const double scaled = std::nearbyint(static_cast<double>(value) * 1e6);
    char buf[64];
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
    while (frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    r = std::to_chars(buf, buf + sizeof buf, frac);
    out.append(static_cast<std::size_t>(digits - (r.ptr - buf)), '0');
    out.append(buf, r.ptr);
}

std::string GroupThousands(int64_t value, const std::string& separator) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string ObjText(const Terrain& terrain, const TerrainMesh& mesh, const std::string& thousandsSeparator) {
    const int32_t P = mesh.PointsX;
    const int32_t Q = mesh.PointsZ;
    const int64_t faces = P > 2 && Q > 2 ? 2 * static_cast<int64_t>(P - 2) * (Q - 2) : 0;
    std::string s;
    s.reserve(static_cast<std::size_t>(P) * static_cast<std::size_t>(Q) * 40 + static_cast<std::size_t>(faces) * 24 +
              256);
    s += "# Zyntra Quarrex v1.3\r\n";
    s += "# Terrain Size: " + std::to_string(terrain.PointsX) + " x " + std::to_string(terrain.PointsZ) + "\r\n";
    s += std::string("# Uses Water: ") + (terrain.WaterEnabled ? "True" : "False") + "\r\n";
    s += "# Total Vertices: " + GroupThousands(static_cast<int64_t>(P) * Q, thousandsSeparator) + "\r\n";
    s += "# Total Faces: " + GroupThousands(faces, thousandsSeparator) + "\r\n";
    s += "\r\n# OBJECT #\r\ng TERRAIN\r\n\r\n# Vertices #\r\n";
    for (int32_t row = 0; row < Q; ++row)
        for (int32_t col = 0; col < P; ++col) {
            const Vector3D& v = mesh.Vertex(col, row);
            s += "v ";
            AppendObjNumber(s, v.x);
            s += ' ';
            AppendObjNumber(s, v.z);
            s += ' ';
            AppendObjNumber(s, v.y);
            s += "\r\n";
        }
    s += "# Faces #\r\n\r\n";
    char buf[16];
    const auto put = [&](int64_t n, char after) {
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        s.append(buf, r.ptr);
        s += after;
    };
    for (int64_t row = 1; row <= Q - 2; ++row)
        for (int64_t col = 1; col <= P - 2; ++col) {
            s += "f ";
            put(P * row + col, ' ');
            put(P * row + col + 1, ' ');
            put(P * (row + 1) + col + 1, '\r');
            s += "\nf ";
            put(P * (row + 1) + col + 1, ' ');
            put(P * (row + 1) + col, ' ');
            put(P * row + col, '\r');
            s += '\n';
        }
    return s;
}

bool WriteObjFile(const std::string& path, const Terrain& terrain, const TerrainMesh& mesh,
                  const std::string& thousandsSeparator, std::string* error) {
    const std::string text = ObjText(terrain, mesh, thousandsSeparator);
    return WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}

bool ExportObj(const Terrain& terrain, const TerrainMesh& mesh, const DocumentState& doc, Platform& platform,
               const std::string& thousandsSeparator) {
    if (!doc.TerrainPresent) return false;
    FileDialogOptions o;
    o.title = "Export 3D Object...";
    o.filter = DialogFilter({".obj"});
    o.defaultExtension = "obj";
    o.promptOverwrite = true;
    const std::string path = platform.ShowSaveDialog(o);
    if (path.empty()) return false;
    std::string why;
    if (WriteObjFile(path, terrain, mesh, thousandsSeparator, &why)) return true;
    ReportWriteFailure(platform, path, why);
    return false;
}

std::string LocaleThousandsSeparator() {
    // A private locale object: the process-wide locale stays "C" for every
    // other number the editor writes.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return "";
    const char* grouping = nl_langinfo_l(GROUPING, loc);
    std::string sep = nl_langinfo_l(THOUSEP, loc);
    if (!grouping || grouping[0] <= 0 || grouping[0] == CHAR_MAX) sep.clear();
    freelocale(loc);
    return sep;
}

}  // namespace zq
