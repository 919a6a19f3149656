#include "cli/EditCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "editing/MatrixFilter.h"
#include "editing/Sculpt.h"
#include "editing/TerrainTools.h"
#include "render/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq::cli {
namespace {

// The upper limit for N in the xN ending of sculpt.
constexpr int32_t kMaxSculptSteps = 100000;

enum class OpKind { Adjust, Reset, Filter, Flip, Mirror, Invert, Flatten, FlattenGround, FlattenWater, Sculpt };

struct Op {
    OpKind kind = OpKind::Reset;
    float amount = 0.0f;  // adjust amount or sculpt delta
    int32_t adjustMode = AdjustRaise;
    FilterMatrix matrix{};
    float factor = 0.0f;
    bool effectArea = false;
    Vector3D cursor;
    int32_t radius = 0;
    bool absolute = false;
    int32_t steps = 1;
};

// A whole text as a finite number, "." as the separator whatever the locale.
std::optional<double> Number(std::string_view s) {
    double v = 0.0;
    const char* first = s.data();
    // from_chars does not accept a leading plus sign, so it is stepped over by hand.
    if (!s.empty() && s.front() == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    // The end pointer must reach the end of the text, or "1.5abc" would count as 1.5. The test for
    // a finite value is needed because from_chars also reads "inf" and "nan".
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A whole text as a 32-bit integer. Unlike Number it takes no leading plus; "1.5" fails because
// reading stops at the point, and a value too large for the type fails through the error code.
std::optional<int32_t> Integer(std::string_view s) {
    int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Cuts at each separator and keeps empty parts: "1,,2" gives three parts and an empty text gives
// one empty part, so callers can rely on parts[0]. The views point into the caller's text and must
// not outlive it.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// "X,Z,R": the cursor's world position and the effect radius (0..20).
bool ParseArea(std::string_view s, Op& op) {
    const auto parts = Split(s, ',');
    if (parts.size() != 3) return false;
    const auto x = Number(parts[0]), z = Number(parts[1]);
    const auto r = Integer(parts[2]);
    if (!x || !z || !r || *r < 0 || *r > kMaxSculptSize) return false;
    op.cursor = {static_cast<float>(*x), 0.0f, static_cast<float>(*z)};
    op.radius = *r;
    op.effectArea = true;
    return true;
}

bool ParsePreset(std::string_view s, Op& op) {
    std::optional<int32_t> index = Integer(s);
    for (int32_t i = 0; !index && i < kFilterPresetCount; ++i)
        if (s == FilterPresets()[static_cast<std::size_t>(i)].Name) index = i;
    if (!index || *index < 0 || *index >= kFilterPresetCount) return false;
    const FilterPreset& p = FilterPresets()[static_cast<std::size_t>(*index)];
    op.matrix = p.Matrix;
    op.factor = static_cast<float>(p.Factor);
    return true;
}

// "m0,...,m8:FACTOR"
bool ParseMatrix(std::string_view s, Op& op) {
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) return false;
    const auto entries = Split(s.substr(0, colon), ',');
    const auto factor = Integer(s.substr(colon + 1));
    if (entries.size() != 9 || !factor) return false;
    for (std::size_t k = 0; k < 9; ++k) {
        const auto v = Integer(entries[k]);
        if (!v) return false;
        op.matrix[k] = *v;
    }
    op.factor = static_cast<float>(*factor);
    return true;
}

// "X,Z,R:DELTA[:absolute][xN]"
bool ParseSculpt(std::string_view s, Op& op) {
    auto parts = Split(s, ':');
    if (parts.size() < 2 || parts.size() > 3 || !ParseArea(parts[0], op)) return false;
    std::string_view& last = parts.back();
    const std::size_t x = last.rfind('x');
    if (x != std::string_view::npos) {
        const auto n = Integer(last.substr(x + 1));
        if (!n || *n < 1 || *n > kMaxSculptSteps) return false;
        op.steps = *n;
        last = last.substr(0, x);
    }
    if (parts.size() == 3) {
        if (parts[2] != "absolute") return false;
        op.absolute = true;
    }
    const auto delta = Number(parts[1]);
    if (!delta) return false;
    op.amount = static_cast<float>(*delta);
    return true;
}

bool ParseOp(std::string_view text, Op& op) {
    const std::size_t eq = text.find('=');
    const std::size_t at = text.find('@');
    const std::string_view name = text.substr(0, std::min(eq, at));
    if (eq != std::string_view::npos && eq < at) {
        const std::string_view value = text.substr(eq + 1, at == std::string_view::npos ? at : at - eq - 1);
        const std::string_view area = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
        if (name == "raise" || name == "lower" || name == "set") {
            const auto a = Number(value);
            if (!a || at != std::string_view::npos) return false;
            op.kind = OpKind::Adjust;
            op.amount = static_cast<float>(*a);
            op.adjustMode = name == "raise" ? AdjustRaise : name == "lower" ? AdjustLower : AdjustSet;
            return true;
        }
        if (name != "filter" && name != "matrix") return false;
        op.kind = OpKind::Filter;
        if (!(name == "filter" ? ParsePreset(value, op) : ParseMatrix(value, op))) return false;
        return at == std::string_view::npos || ParseArea(area, op);
    }
    if (text == "reset") {
        op.kind = OpKind::Reset;
        return true;
    }
    if (at == std::string_view::npos) return false;
    const std::string_view args = text.substr(at + 1);
    if (name == "sculpt") {
        op.kind = OpKind::Sculpt;
        return ParseSculpt(args, op);
    }
    if (name == "flatten") {
        op.kind = OpKind::Flatten;
        const std::size_t colon = args.find(':');
        if (colon != std::string_view::npos) {
            if (args.substr(colon + 1) != "absolute") return false;
            op.absolute = true;
        }
        return ParseArea(args.substr(0, colon), op);
    }
    const struct {
        const char* name;
        OpKind kind;
    } areaTools[] = {{"flip", OpKind::Flip},
                     {"mirror", OpKind::Mirror},
                     {"invert", OpKind::Invert},
                     {"flatten-ground", OpKind::FlattenGround},
                     {"flatten-water", OpKind::FlattenWater}};
    for (const auto& tool : areaTools)
        if (name == tool.name) {
            op.kind = tool.kind;
            return ParseArea(args, op);
        }
    return false;
}

void Apply(const Op& op, Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc) {
    SculptSettings settings;
    settings.SculptSize = static_cast<int16_t>(op.radius);
    settings.SculptMode = op.absolute ? SculptAbsolute : SculptRelational;
    switch (op.kind) {
        case OpKind::Adjust: AdjustTerrainHeight(terrain, mesh, doc, op.amount, op.adjustMode); break;
        case OpKind::Reset: ResetTerrain(terrain, mesh, doc); break;
        case OpKind::Filter:
            ApplyMatrixFilter(terrain, mesh, doc, op.matrix, op.factor, op.effectArea, op.cursor, op.radius);
            break;
        case OpKind::Flip: FlipEffectArea(terrain, mesh, doc, op.cursor, op.radius); break;
        case OpKind::Mirror: MirrorEffectArea(terrain, mesh, doc, op.cursor, op.radius); break;
        case OpKind::Invert: InvertEffectArea(terrain, mesh, doc, op.cursor, op.radius); break;
        case OpKind::Flatten: FlattenEffectArea(terrain, mesh, doc, op.cursor, settings); break;
        case OpKind::FlattenGround:
            SetEffectAreaHeight(terrain, mesh, doc, op.cursor, op.radius, GroundLevel(terrain));
            break;
        case OpKind::FlattenWater:
            SetEffectAreaHeight(terrain, mesh, doc, op.cursor, op.radius, WaterLevel(terrain));
            break;
        case OpKind::Sculpt:
            for (int32_t i = 0; i < op.steps; ++i) SculptAtCursor(terrain, mesh, settings, op.cursor, op.amount);
            break;
    }
}

}  // namespace

int RunEdit(CommandContext& ctx) {
    if (ctx.args.size() < 3) {
        ctx.err << "usage: quarrex edit IN OUT OP...\n";
        return kExitUsage;
    }
    const std::string& inPath = ctx.args[0];
    const std::string& outPath = ctx.args[1];
    std::vector<Op> ops(ctx.args.size() - 2);
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (!ParseOp(ctx.args[i + 2], ops[i])) {
            ctx.err << "quarrex: edit: bad operation '" << ctx.args[i + 2] << "'\n";
            return kExitLoadFailed;
        }
    const bool toTrack = HasExtension(outPath, ".zytrack");
    if (toTrack && !HasExtension(inPath, ".zytrack")) {
        ctx.err << "quarrex: " << outPath << ": a terrain file can only be written as .zytera\n";
        return kExitUsage;
    }
    if (const int check = CheckOutputFile(ctx, outPath, {".zytrack", ".zytera"}); check != kExitOk) return check;
    LoadedFile file;
    if (!LoadSceneFile(ctx, inPath, file)) return kExitLoadFailed;
    TerrainChunk& terra = file.track.Terra;
    if (!terra.Present) {
        ctx.err << "quarrex: " << inPath << ": the file holds no terrain\n";
        return kExitLoadFailed;
    }
    DocumentState doc;
    doc.TerrainPresent = true;
    TerrainMesh mesh;
    BuildTerrainMesh(terra, mesh);
    for (const Op& op : ops) Apply(op, terra, mesh, doc);

    FileBuffer buffer;
    std::string why;
    bool ok;
    if (toTrack) {
        ok = SaveTrack(outPath, file.track, buffer, &why);
    } else {
        ok = SaveTerrainFile(outPath, terra, buffer, &why);
    }
    if (!ok) {
        ctx.err << "quarrex: " << outPath << ": " << why << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

}  // namespace zq::cli
