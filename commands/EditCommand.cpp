#include "commands/EditCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "commands/CommandLine.h"
#include "document/DocumentChanges.h"
#include "editing/Brushes.h"
#include "editing/Erosion.h"
#include "editing/FitTerrain.h"
#include "editing/MatrixFilter.h"
#include "editing/Sculpt.h"
#include "editing/TerrainTools.h"
#include "exchange/FileFormats.h"
#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "platform/qt/QtPictures.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TextNumbers.h"
#include "scene/TrackFile.h"

namespace zq::cli {
namespace {

constexpr int32_t kMaxSculptSteps = 100000;

// What an operation works on.
struct EditTarget {
    Terrain& terrain;
    TerrainMesh& mesh;
    const DocumentState& doc;
    const TrackTrace& trace;        // empty unless the file holds a track
    Status failure = Status::Ok();  // the first operation that could not run, and why
};

// An operation read from the command line, ready to run.
using Step = std::function<void(EditTarget&)>;

// A whole text as a number a height can take (see FiniteNumber).
std::optional<double> Number(std::string_view s) { return FiniteNumber(s); }

std::optional<int32_t> Integer(std::string_view s) {
    int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// The part of `rest` after its leading `sep`, or nothing when it does not
// start with it.
std::optional<std::string_view> After(std::string_view rest, char sep) {
    if (rest.empty() || rest.front() != sep) return std::nullopt;
    return rest.substr(1);
}

// "X,Z,R": the cursor's world position and the effect radius (0..20).
struct Area {
    Vector3D cursor;
    int32_t radius = 0;
};

std::optional<Area> ReadArea(std::string_view s) {
    const auto parts = Split(s, ',');
    if (parts.size() != 3) return std::nullopt;
    const auto x = Number(parts[0]), z = Number(parts[1]);
    const auto r = Integer(parts[2]);
    if (!x || !z || !r || *r < 0 || *r > kMaxSculptSize) return std::nullopt;
    return Area{{static_cast<float>(*x), 0.0f, static_cast<float>(*z)}, *r};
}

SculptSettings Brush(const Area& area, bool absolute) {
    SculptSettings settings;
    settings.SculptSize = static_cast<int16_t>(area.radius);
    settings.SculptMode = absolute ? SculptAbsolute : SculptRelational;
    return settings;
}

// ------------------------------------------------------------ the operations

// raise=A, lower=A, set=A
template <auto Mode>
bool ReadAdjust(std::string_view rest, Step& step) {
    const auto value = After(rest, '=');
    const auto amount = value ? Number(*value) : std::nullopt;
    if (!amount) return false;
    step = [a = static_cast<float>(*amount)](EditTarget& t) { AdjustTerrainHeight(t.terrain, t.mesh, t.doc, a, Mode); };
    return true;
}

bool ReadReset(std::string_view rest, Step& step) {
    if (!rest.empty()) return false;
    step = [](EditTarget& t) { ResetTerrain(t.terrain, t.mesh, t.doc); };
    return true;
}

// A filter over the whole terrain, or with "@X,Z,R" over the effect area.
bool FilterStep(const FilterMatrix& matrix, float factor, std::string_view tail, Step& step) {
    std::optional<Area> area;
    if (!tail.empty()) {
        const auto at = After(tail, '@');
        if (!at || !(area = ReadArea(*at))) return false;
    }
    step = [matrix, factor, area](EditTarget& t) {
        ApplyMatrixFilter(t.terrain, t.mesh, t.doc, matrix, factor, area.has_value(), area ? area->cursor : Vector3D{},
                          area ? area->radius : 0);
    };
    return true;
}

// The value of NAME=VALUE[@AREA] and the "@AREA" part (maybe empty).
bool ValueAndArea(std::string_view rest, std::string_view& value, std::string_view& tail) {
    const auto v = After(rest, '=');
    if (!v) return false;
    const std::size_t at = v->find('@');
    value = v->substr(0, at);
    tail = at == std::string_view::npos ? std::string_view{} : v->substr(at);
    return true;
}

// filter=NAME|INDEX[@X,Z,R]: one of the filter window's presets.
bool ReadFilter(std::string_view rest, Step& step) {
    std::string_view value, tail;
    if (!ValueAndArea(rest, value, tail)) return false;
    std::optional<int32_t> index = Integer(value);
    for (int32_t i = 0; !index && i < kFilterPresetCount; ++i)
        if (value == FilterPresets()[static_cast<std::size_t>(i)].Name) index = i;
    if (!index || *index < 0 || *index >= kFilterPresetCount) return false;
    const FilterPreset& p = FilterPresets()[static_cast<std::size_t>(*index)];
    return FilterStep(p.Matrix, static_cast<float>(p.Factor), tail, step);
}

// matrix=M0,...,M8:FACTOR[@X,Z,R]
bool ReadMatrix(std::string_view rest, Step& step) {
    std::string_view value, tail;
    if (!ValueAndArea(rest, value, tail)) return false;
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return false;
    const auto entries = Split(value.substr(0, colon), ',');
    const auto factor = Integer(value.substr(colon + 1));
    if (entries.size() != 9 || !factor) return false;
    FilterMatrix matrix{};
    for (std::size_t k = 0; k < 9; ++k) {
        const auto v = Integer(entries[k]);
        if (!v) return false;
        matrix[k] = *v;
    }
    return FilterStep(matrix, static_cast<float>(*factor), tail, step);
}

// flip|mirror|invert@X,Z,R
template <void (*Tool)(Terrain&, TerrainMesh&, const DocumentState&, const Vector3D&, int32_t)>
bool ReadAreaTool(std::string_view rest, Step& step) {
    const auto at = After(rest, '@');
    const auto area = at ? ReadArea(*at) : std::nullopt;
    if (!area) return false;
    step = [a = *area](EditTarget& t) { Tool(t.terrain, t.mesh, t.doc, a.cursor, a.radius); };
    return true;
}

// flatten-ground|flatten-water@X,Z,R: the effect area to the ground or the water level.
template <bool Water>
bool ReadLevel(std::string_view rest, Step& step) {
    const auto at = After(rest, '@');
    const auto area = at ? ReadArea(*at) : std::nullopt;
    if (!area) return false;
    step = [a = *area](EditTarget& t) {
        SetEffectAreaHeight(t.terrain, t.mesh, t.doc, a.cursor, a.radius,
                            Water ? WaterLevel(t.terrain) : GroundLevel(t.terrain));
    };
    return true;
}

// flatten@X,Z,R[:absolute]
bool ReadFlatten(std::string_view rest, Step& step) {
    const auto at = After(rest, '@');
    if (!at) return false;
    const std::size_t colon = at->find(':');
    if (colon != std::string_view::npos && at->substr(colon + 1) != "absolute") return false;
    const auto area = ReadArea(at->substr(0, colon));
    if (!area) return false;
    step = [brush = Brush(*area, colon != std::string_view::npos), a = *area](EditTarget& t) {
        FlattenEffectArea(t.terrain, t.mesh, t.doc, a.cursor, brush);
    };
    return true;
}

// sculpt@X,Z,R:DELTA[:absolute][:pyramid|:curve][xN]
bool ReadSculpt(std::string_view rest, Step& step) {
    const auto at = After(rest, '@');
    if (!at) return false;
    auto parts = Split(*at, ':');
    if (parts.size() < 2 || parts.size() > 4) return false;
    const auto area = ReadArea(parts[0]);
    if (!area) return false;
    int32_t steps = 1;
    std::string_view& last = parts.back();
    const std::size_t x = last.rfind('x');
    if (x != std::string_view::npos) {
        const auto n = Integer(last.substr(x + 1));
        if (!n || *n < 1 || *n > kMaxSculptSteps) return false;
        steps = *n;
        last = last.substr(0, x);
    }
    bool absolute = false;
    SculptTools tool = SculptSquare;
    std::size_t k = 2;
    if (k < parts.size() && parts[k] == "absolute") {
        absolute = true;
        ++k;
    }
    if (k < parts.size()) {
        if (parts[k] == "pyramid")
            tool = SculptPyramid;
        else if (parts[k] == "curve")
            tool = SculptCurve;
        else
            return false;
        ++k;
    }
    if (k != parts.size()) return false;
    const auto delta = Number(parts[1]);
    if (!delta) return false;
    SculptSettings brush = Brush(*area, absolute);
    brush.SculptTool = tool;
    step = [brush, a = *area, d = static_cast<float>(*delta), steps](EditTarget& t) {
        for (int32_t i = 0; i < steps; ++i) SculptAtCursor(t.terrain, t.mesh, brush, a.cursor, d);
    };
    return true;
}

// carve|embank=C[:HALF[:BANK]][:envelope][@X,Z,R]: the ground fitted to the
// track, or with :envelope to the train's envelope.
template <FitMode Mode>
bool ReadFit(std::string_view rest, Step& step) {
    std::string_view value, tail;
    if (!ValueAndArea(rest, value, tail)) return false;
    auto parts = Split(value, ':');
    FitSettings fit;
    fit.Mode = Mode;
    if (parts.size() > 1 && parts.back() == "envelope") {
        fit.FitEnvelope = true;
        parts.pop_back();
    }
    if (parts.size() > 3) return false;
    float* fields[] = {&fit.Clearance, &fit.HalfWidth, &fit.BankWidth};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto v = Number(parts[k]);
        if (!v) return false;
        *fields[k] = static_cast<float>(*v);
    }
    if (!FitSettingsValid(fit)) return false;
    std::optional<Area> area;
    if (!tail.empty()) {
        const auto at = After(tail, '@');
        if (!at || !(area = ReadArea(*at))) return false;
    }
    step = [fit, area](EditTarget& t) {
        EffectWindow window;
        if (area) window = EffectAreaWindow(t.terrain, area->cursor.x, area->cursor.z, area->radius);
        FitTerrainToTrack(t.terrain, t.mesh, t.trace, fit, area ? &window : nullptr);
    };
    return true;
}

// portals=COVER[:HALF[:SLOPE]][@X,Z,R]: each tunnel's approaches cut.
bool ReadPortals(std::string_view rest, Step& step) {
    std::string_view value, tail;
    if (!ValueAndArea(rest, value, tail)) return false;
    const auto parts = Split(value, ':');
    if (parts.size() > 3) return false;
    PortalSettings portals;
    float* fields[] = {&portals.Cover, &portals.HalfWidth, &portals.SlopeDegrees};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto v = Number(parts[k]);
        if (!v) return false;
        *fields[k] = static_cast<float>(*v);
    }
    if (!PortalSettingsValid(portals)) return false;
    std::optional<Area> area;
    if (!tail.empty()) {
        const auto at = After(tail, '@');
        if (!at || !(area = ReadArea(*at))) return false;
    }
    step = [portals, area](EditTarget& t) {
        EffectWindow window;
        if (area) window = EffectAreaWindow(t.terrain, area->cursor.x, area->cursor.z, area->radius);
        CutPortals(t.terrain, t.mesh, t.trace, portals, area ? &window : nullptr);
    };
    return true;
}

std::optional<uint32_t> Seed(std::string_view s) {
    uint32_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// erode=thermal:ITER[:TALUS][@X,Z,R] or erode=hydraulic:DROPS[:SEED][@X,Z,R]
bool ReadErode(std::string_view rest, Step& step) {
    std::string_view value, tail;
    if (!ValueAndArea(rest, value, tail)) return false;
    const auto parts = Split(value, ':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    ErosionRequest request;
    const auto strength = Integer(parts[1]);
    if (parts[0] == "thermal") {
        request.Process = ErosionProcess::Thermal;
        if (!strength || *strength < 1 || *strength > kMaxErosionIterations) return false;
        request.Thermal.Iterations = *strength;
        if (parts.size() == 3) {
            const auto talus = Number(parts[2]);
            if (!talus || *talus < 0.0 || *talus > 89.0) return false;
            request.Thermal.TalusDegrees = static_cast<float>(*talus);
        }
    } else if (parts[0] == "hydraulic") {
        request.Process = ErosionProcess::Hydraulic;
        if (!strength || *strength < 1 || *strength > kMaxErosionDroplets) return false;
        request.Hydraulic.Droplets = *strength;
        if (parts.size() == 3) {
            const auto seed = Seed(parts[2]);
            if (!seed) return false;
            request.Hydraulic.Seed = *seed;
        }
    } else {
        return false;
    }
    std::optional<Area> area;
    if (!tail.empty()) {
        const auto at = After(tail, '@');
        if (!at || !(area = ReadArea(*at))) return false;
    }
    request.EffectAreaOnly = area.has_value();
    step = [request, area](EditTarget& t) {
        if (!t.doc.TerrainPresent) return;
        RunErosion(t.terrain, request, area ? area->cursor : Vector3D{}, area ? area->radius : 0);
        BuildTerrainMesh(t.terrain, t.mesh);
    };
    return true;
}

// ------------------------------------------------------------ the brushes

// The options every brush takes last, as sculpt does: ":pyramid" or
// ":curve" for a falloff tool, then ":STRENGTH%" (1..100). Taken off the end
// of `text`; false when one is there but no form of them.
struct BrushOptions {
    SculptTools tool = SculptSquare;
    int32_t strength = 100;
};

bool TakeBrushOptions(std::string_view& text, BrushOptions& options) {
    auto last = [&]() {
        const std::size_t colon = text.rfind(':');
        return colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    };
    auto drop = [&](std::string_view tail) { text.remove_suffix(tail.size() + 1); };
    if (const std::string_view tail = last(); !tail.empty() && tail.back() == '%') {
        const auto percent = Integer(tail.substr(0, tail.size() - 1));
        if (!percent || *percent < 1 || *percent > 100) return false;
        options.strength = *percent;
        drop(tail);
    }
    if (const std::string_view tail = last(); tail == "pyramid" || tail == "curve") {
        options.tool = tail == "pyramid" ? SculptPyramid : SculptCurve;
        drop(tail);
    }
    return true;
}

// "@X,Z,R[:A[:B...]]": the area and the values after it (at most `most`).
bool AreaAndValues(std::string_view rest, std::size_t least, std::size_t most, Area& area,
                   std::vector<std::string_view>& values) {
    const auto at = After(rest, '@');
    if (!at) return false;
    auto parts = Split(*at, ':');
    const auto a = ReadArea(parts[0]);
    if (!a || parts.size() - 1 < least || parts.size() - 1 > most) return false;
    area = *a;
    values.assign(parts.begin() + 1, parts.end());
    return true;
}

struct BrushRequest {
    SculptSettings sculpt;
    BrushSettings brush;
    Vector3D cursor;
};

BrushRequest Request(BrushKind kind, const Area& area, const BrushOptions& options) {
    BrushRequest r;
    r.sculpt.SculptSize = static_cast<int16_t>(area.radius);
    r.sculpt.SculptTool = options.tool;
    r.brush.Kind = kind;
    r.brush.StrengthPercent = options.strength;
    r.cursor = area.cursor;
    return r;
}

Step BrushStepOf(const BrushRequest& r) {
    return [r](EditTarget& t) {
        if (!t.doc.TerrainPresent) return;
        BrushStep(t.terrain, t.mesh, r.sculpt, r.brush, r.cursor, 0.0f, 0.0f);
    };
}

// smooth@X,Z,R[:RADIUS]
bool ReadSmooth(std::string_view rest, Step& step) {
    BrushOptions options;
    Area area;
    std::vector<std::string_view> values;
    if (!TakeBrushOptions(rest, options) || !AreaAndValues(rest, 0, 1, area, values)) return false;
    BrushRequest r = Request(BrushKind::Smooth, area, options);
    if (!values.empty()) {
        const auto radius = Integer(values[0]);
        if (!radius || *radius < kMinSmoothRadius || *radius > kMaxSmoothRadius) return false;
        r.brush.SmoothRadius = *radius;
    }
    step = BrushStepOf(r);
    return true;
}

// level@X,Z,R:HEIGHT
bool ReadSetHeight(std::string_view rest, Step& step) {
    BrushOptions options;
    Area area;
    std::vector<std::string_view> values;
    if (!TakeBrushOptions(rest, options) || !AreaAndValues(rest, 1, 1, area, values)) return false;
    const auto height = Number(values[0]);
    if (!height) return false;
    BrushRequest r = Request(BrushKind::SetHeight, area, options);
    r.brush.TargetHeight = static_cast<float>(*height);
    step = BrushStepOf(r);
    return true;
}

// noise@X,Z,R:AMP[:SIZE[:SEED]]
bool ReadNoise(std::string_view rest, Step& step) {
    BrushOptions options;
    Area area;
    std::vector<std::string_view> values;
    if (!TakeBrushOptions(rest, options) || !AreaAndValues(rest, 1, 3, area, values)) return false;
    BrushRequest r = Request(BrushKind::Noise, area, options);
    const auto amplitude = Number(values[0]);
    if (!amplitude) return false;
    r.brush.NoiseAmplitude = static_cast<float>(*amplitude);
    if (values.size() > 1) {
        const auto size = Number(values[1]);
        if (!size || !(*size > 0.0)) return false;
        r.brush.NoiseFeatureSize = static_cast<float>(*size);
    }
    if (values.size() > 2) {
        const auto seed = Seed(values[2]);
        if (!seed) return false;
        r.brush.NoiseSeed = *seed;
    }
    step = BrushStepOf(r);
    return true;
}

// clone=DX,DZ@X,Z,R
bool ReadClone(std::string_view rest, Step& step) {
    BrushOptions options;
    std::string_view value, tail;
    if (!TakeBrushOptions(rest, options) || !ValueAndArea(rest, value, tail)) return false;
    const auto offset = Split(value, ',');
    Area area;
    std::vector<std::string_view> values;
    if (offset.size() != 2 || !AreaAndValues(tail, 0, 0, area, values)) return false;
    const auto dx = Number(offset[0]), dz = Number(offset[1]);
    if (!dx || !dz) return false;
    BrushRequest r = Request(BrushKind::Clone, area, options);
    r.brush.CloneOffsetX = static_cast<float>(*dx);
    r.brush.CloneOffsetZ = static_cast<float>(*dz);
    step = BrushStepOf(r);
    return true;
}

// terrace=STEP[:SHARPNESS][@X,Z,R]: over the whole terrain without an area.
bool ReadTerrace(std::string_view rest, Step& step) {
    BrushOptions options;
    std::string_view value, tail;
    if (!TakeBrushOptions(rest, options) || !ValueAndArea(rest, value, tail)) return false;
    const auto parts = Split(value, ':');
    if (parts.size() > 2) return false;
    const auto stepHeight = Number(parts[0]);
    const auto sharpness = parts.size() > 1 ? Number(parts[1]) : std::optional<double>(1.0);
    if (!stepHeight || !(*stepHeight > 0.0) || !sharpness || *sharpness < 0.0 || *sharpness > 1.0) return false;
    std::optional<Area> area;
    if (!tail.empty()) {
        std::vector<std::string_view> values;
        if (!AreaAndValues(tail, 0, 0, area.emplace(), values)) return false;
    }
    const float height = static_cast<float>(*stepHeight), sharp = static_cast<float>(*sharpness);
    if (area) {
        BrushRequest r = Request(BrushKind::Terrace, *area, options);
        r.brush.TerraceStep = height;
        r.brush.TerraceSharpness = sharp;
        step = BrushStepOf(r);
    } else {
        step = [height, sharp, options](EditTarget& t) {
            if (!t.doc.TerrainPresent) return;
            const EffectWindow whole{0, 0, 0, t.terrain.PointsX - 1, 0, t.terrain.PointsZ - 1};
            TerraceWindow(t.terrain, t.mesh, whole, height, sharp, options.strength);
        };
    }
    return true;
}

// slope=X1,Z1,X2,Z2:WIDTH (graded from the ground's height at the one end to
// its height at the other) and path=X1,Z1,X2,Z2:WIDTH (level at the height
// of its start).
template <bool Level>
bool ReadStrip(std::string_view rest, Step& step) {
    BrushOptions options;
    if (!TakeBrushOptions(rest, options)) return false;
    const auto value = After(rest, '=');
    if (!value) return false;
    const auto parts = Split(*value, ':');
    if (parts.size() != 2) return false;
    const auto ends = Split(parts[0], ',');
    const auto width = Number(parts[1]);
    if (ends.size() != 4 || !width || !(*width > 0.0)) return false;
    double xz[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const auto v = Number(ends[k]);
        if (!v) return false;
        xz[k] = *v;
    }
    Strip strip;
    strip.From = {static_cast<float>(xz[0]), 0.0f, static_cast<float>(xz[1])};
    strip.To = {static_cast<float>(xz[2]), 0.0f, static_cast<float>(xz[3])};
    strip.Width = *width;
    step = [strip, options](EditTarget& t) mutable {
        if (!t.doc.TerrainPresent) return;
        strip.FromHeight = HeightAtWorld(t.terrain, strip.From.x, strip.From.z);
        strip.ToHeight = Level ? strip.FromHeight : HeightAtWorld(t.terrain, strip.To.x, strip.To.z);
        StripStep(t.terrain, t.mesh, options.tool, options.strength, strip);
    };
    return true;
}

// The heights of a height-data file or picture, one point per pixel where
// its format can be read so.
Status LoadStamp(const std::string& path, StampGrid& grid) {
    if (!FileExists(path)) return Status::FileFailure("no such file", path);
    const FileFormat* format = FormatOfPath(path);
    if (!format || !format->Read)
        return Status::UsageMistake(
            "a stamp is a picture or height-data file (" + ListInWords(MainExtensions(FormatUse::Read)) + ")", path);
    HeadlessPlatform platform;
    TerrainReadOptions read;
    read.HeightMap = true;
    read.Pictures = &platform;
    Terrain terrain;
    if (Status r = format->Read(path, read, terrain); !r) return std::move(r).About(path);
    grid.Cols = terrain.PointsX;
    grid.Rows = terrain.PointsZ;
    grid.Values.clear();
    for (int32_t z = 0; z < terrain.PointsZ; ++z)
        for (int32_t x = 0; x < terrain.PointsX; ++x)
            grid.Values.push_back(terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)));
    NormaliseStamp(grid);
    return Status::Ok();
}

// stamp=FILE@X,Z,R:HEIGHT[:ANGLE]: the file is read when the operation runs,
// and a file that cannot be read ends the command with its reason.
bool ReadStamp(std::string_view rest, Step& step) {
    BrushOptions options;
    if (!TakeBrushOptions(rest, options)) return false;
    const auto value = After(rest, '=');
    if (!value) return false;
    const std::size_t at = value->rfind('@');
    if (at == std::string_view::npos || at == 0) return false;
    Area area;
    std::vector<std::string_view> values;
    if (!AreaAndValues(value->substr(at), 1, 2, area, values)) return false;
    const auto height = Number(values[0]);
    const auto angle = values.size() > 1 ? Number(values[1]) : std::optional<double>(0.0);
    if (!height || !angle) return false;
    BrushRequest r = Request(BrushKind::Stamp, area, options);
    r.brush.StampHeight = static_cast<float>(*height);
    r.brush.StampAngle = static_cast<float>(*angle);
    step = [r, path = std::string(value->substr(0, at))](EditTarget& t) {
        if (!t.doc.TerrainPresent || !t.failure.IsOk()) return;
        StampGrid grid;
        if (Status loaded = LoadStamp(path, grid); !loaded) {
            t.failure = std::move(loaded);
            return;
        }
        BrushStep(t.terrain, t.mesh, r.sculpt, r.brush, r.cursor, 0.0f, 0.0f, &grid);
    };
    return true;
}

// undo, redo: the history's step back or forward; the reading makes no step,
// RunEdit takes them by name.
bool ReadHistoryWalk(std::string_view rest, Step& step) {
    if (!rest.empty()) return false;
    step = nullptr;
    return true;
}

// One row per operation: NAME, then "=VALUE" and/or "@AREA" as its form
// says. A new operation is a row and a function that reads what follows
// its name into a Step (false when the text is no form of it).
struct EditOperation {
    const char* name;
    const char* form;  // for --help
    const char* help;
    bool (*read)(std::string_view rest, Step& step);
};

const EditOperation kOperations[] = {
    {"raise", "raise=A", "raise the whole terrain by A", ReadAdjust<AdjustRaise>},
    {"lower", "lower=A", "lower the whole terrain by A", ReadAdjust<AdjustLower>},
    {"set", "set=A", "set every height to A", ReadAdjust<AdjustSet>},
    {"reset", "reset", "every height back to the ground level", ReadReset},
    {"filter", "filter=NAME|INDEX[@X,Z,R]", "a filter preset over the terrain or the effect area", ReadFilter},
    {"matrix", "matrix=M0,...,M8:F[@X,Z,R]", "a 3 x 3 filter with factor F", ReadMatrix},
    {"flip", "flip@X,Z,R", "flip the effect area", ReadAreaTool<FlipEffectArea>},
    {"mirror", "mirror@X,Z,R", "mirror the effect area", ReadAreaTool<MirrorEffectArea>},
    {"invert", "invert@X,Z,R", "invert the effect area", ReadAreaTool<InvertEffectArea>},
    {"flatten", "flatten@X,Z,R[:absolute]", "flatten the effect area", ReadFlatten},
    {"flatten-ground", "flatten-ground@X,Z,R", "the effect area to the ground level", ReadLevel<false>},
    {"flatten-water", "flatten-water@X,Z,R", "the effect area to the water level", ReadLevel<true>},
    {"sculpt", "sculpt@X,Z,R:D[:absolute][xN]",
     "sculpt by D at the cursor, N times; :pyramid or :curve after D (or :absolute) for a falloff tool",
     ReadSculpt},
    {"carve", "carve=C[:HALF[:BANK]][:envelope][@X,Z,R]",
     "lower the ground under the track to C below it, full within HALF of it, fading over BANK (2:4:6); "
     ":envelope under the train's 1.6 x 2.2 m envelope, banked with the track",
     ReadFit<FitMode::Carve>},
    {"embank", "embank=C[:HALF[:BANK]][:envelope][@X,Z,R]",
     "raise the ground under the track up to C below it, tunnels left alone (2:4:6); :envelope as for carve",
     ReadFit<FitMode::Embank>},
    {"portals", "portals=COVER[:HALF[:SLOPE]][@X,Z,R]",
     "where the ground stands over the train by more than COVER, a tunnel: its approaches cut 2 m under the "
     "track within HALF, banks at SLOPE degrees (3:4:60)",
     ReadPortals},
    {"erode", "erode=thermal:ITER[:TALUS][@X,Z,R]",
     "ITER rounds of material sliding down slopes steeper than TALUS degrees (35)", ReadErode},
    {"erode", "erode=hydraulic:DROPS[:SEED][@X,Z,R]",
     "DROPS water droplets wear gullies and lay sediment; the same SEED (1) gives the same result", ReadErode},
    {"smooth", "smooth@X,Z,R[:RADIUS]",
     "each point of the effect area toward the mean of its neighbours within RADIUS points (1..3, 1)", ReadSmooth},
    {"level", "level@X,Z,R:HEIGHT", "the effect area set to HEIGHT", ReadSetHeight},
    {"slope", "slope=X1,Z1,X2,Z2:WIDTH",
     "a ramp WIDTH m wide from the ground's height at X1,Z1 to its height at X2,Z2, level across", ReadStrip<false>},
    {"path", "path=X1,Z1,X2,Z2:WIDTH", "a level strip WIDTH m wide from X1,Z1 to X2,Z2 at the height of its start",
     ReadStrip<true>},
    {"noise", "noise@X,Z,R:AMP[:SIZE[:SEED]]",
     "fractal noise up to AMP m with bumps SIZE m across (16); the same SEED (1) gives the same ground", ReadNoise},
    {"terrace", "terrace=STEP[:SHARPNESS][@X,Z,R]",
     "heights pulled toward multiples of STEP m, SHARPNESS 0..1 (1: flat steps); the whole terrain without an area",
     ReadTerrace},
    {"stamp", "stamp=FILE@X,Z,R:HEIGHT[:ANGLE]",
     "a picture or height-data file laid over the effect area, its highest point raising HEIGHT m, turned ANGLE "
     "degrees",
     ReadStamp},
    {"clone", "clone=DX,DZ@X,Z,R", "the effect area copied from the ground DX,DZ m away", ReadClone},
    {"undo", "undo", "take back the operation before (each one is a step, as in the editor)", ReadHistoryWalk},
    {"redo", "redo", "do again the operation the last undo took back", ReadHistoryWalk},
};

bool NeedsTrack(const std::string& text) {
    return text.rfind("carve", 0) == 0 || text.rfind("embank", 0) == 0 || text.rfind("portals", 0) == 0;
}

std::string_view OperationName(std::string_view text) { return text.substr(0, std::min(text.find('='), text.find('@'))); }

bool ReadOperation(std::string_view text, Step& step) {
    const std::size_t end = std::min(text.find('='), text.find('@'));
    const std::string_view name = OperationName(text);
    for (const EditOperation& op : kOperations)
        if (name == op.name)
            return op.read(end == std::string_view::npos ? std::string_view{} : text.substr(end), step);
    return false;
}

std::string OperationsHelp() {
    std::string text = "Operations (X,Z the cursor's world position, R the effect radius 0..20):\n";
    for (const EditOperation& op : kOperations) {
        std::string line = std::string("  ") + op.form;
        line.resize(std::max<std::size_t>(line.size() + 2, 34), ' ');
        text += line + op.help + "\n";
    }
    return text;
}

}  // namespace

int RunEdit(CommandContext& ctx) {
    std::string inPath, outPath;
    std::vector<std::string> texts;
    CommandLine args(ctx);
    args.Positional("IN", inPath, "a track (.zytrack) or terrain (.zytera) file")
        .Reads({".zytrack", ".zytera"})
        .Positional("OUT", outPath, "the file to write (.zytera, or .zytrack for a track)")
        .Writes({".zytrack", ".zytera"})
        .Rest("OP", texts, "terrain operations, applied in order")
        .Footer(OperationsHelp());
    if (const auto done = args.Parse()) return *done;
    std::vector<Step> steps(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!ReadOperation(texts[i], steps[i])) return UsageError(ctx, "bad operation '" + texts[i] + "'");
    if (const int check = CheckInputFile(ctx, inPath, args.Files("IN")); check != kExitOk) return check;
    const bool toTrack = HasExtension(outPath, ".zytrack");
    if (toTrack && !HasExtension(inPath, ".zytrack"))
        return UsageError(ctx, outPath + ": a terrain file can only be written as .zytera");
    if (const int check = CheckOutputFile(ctx, outPath, args.Files("OUT")); check != kExitOk) return check;
    LoadedFile file;
    if (!LoadSceneWithTerrain(ctx, inPath, file)) return kExitLoadFailed;
    TerrainChunk& terra = file.track.Terra;
    TrackTrace trace;
    if (std::any_of(texts.begin(), texts.end(), NeedsTrack) && (!file.isTrack || !TraceTrack(file.track, trace))) {
        ctx.err << "quarrex: " << inPath << ": carve, embank and portals need a track, and the file holds none\n";
        return kExitLoadFailed;
    }
    DocumentState doc;
    doc.TerrainPresent = true;
    TerrainMesh mesh;
    BuildTerrainMesh(terra, mesh);
    EditTarget target{terra, mesh, doc, trace};
    // Every operation is a step of one history, as in the editor, so undo
    // and redo take back and do again what the script did.
    UndoHistory history;
    const DocumentDoor door{terra, mesh, doc, history};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string_view name = OperationName(texts[i]);
        if (name == "undo") {
            UndoChange(door);
        } else if (name == "redo") {
            RedoChange(door);
        } else {
            EditHeights(door, std::string(name), [&](Terrain&, TerrainMesh&) { steps[i](target); });
        }
    }

    if (!target.failure) {
        ctx.err << "quarrex: " << target.failure.Text() << "\n";
        return ExitCode(target.failure.Code());
    }

    FileBuffer buffer;
    const Status saved = toTrack ? SaveTrack(outPath, file.track, buffer) : SaveTerrainFile(outPath, terra, buffer);
    if (!saved) {
        ctx.err << "quarrex: " << outPath << ": " << saved.Message() << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

}  // namespace zq::cli
