#include "cli/ClearanceCommand.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Json.h"
#include "editing/Clearance.h"
#include "geometry/TrackTrace.h"

namespace zq::cli {
namespace {

// The p == end test refuses trailing text such as "2m", where from_chars stops after the 2. It
// also reads "inf" and "nan" as floats, which isfinite turns away. Negative thresholds pass.
bool ReadThreshold(const std::string& s, float& out) {
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end && std::isfinite(out);
}

std::string RangesJson(const ClearanceReport& r) {
    std::string out = "[";
    for (std::size_t i = 0; i < r.Ranges.size(); ++i) {
        const ClearanceRange& range = r.Ranges[i];
        if (i) out += ", ";
        JsonObject o;
        o.Int("segment", range.Segment)
            .Single("from", range.From)
            .Single("to", range.To)
            .Single("min_clearance", range.MinClearance)
            .Bool("tunnel", range.Tunnel);
        out += o.str();
    }
    return out + "]";
}

}  // namespace

int RunClearance(CommandContext& ctx) {
    std::string path;
    float threshold = kDefaultClearance;
    CommandLine args(ctx);
    args.Positional("FILE", path, "a track (.zytrack) file with terrain")
        .Value("--min", "M", "takes a number of metres", [&](const std::string& v) { return ReadThreshold(v, threshold); },
               "the clearance below which a stretch is reported (default 2)");
    if (const auto done = args.Parse()) return *done;
    if (const int check = CheckInputFile(ctx, path, {".zytrack", ".zytera"}); check != kExitOk)
        return check;

    LoadedFile file;
    if (!LoadSceneFile(ctx, path, file)) return kExitLoadFailed;
    TrackTrace trace;
    if (!file.isTrack || !TraceTrack(file.track, trace)) {
        ctx.err << "quarrex: " << path << ": the file holds no track\n";
        return kExitLoadFailed;
    }
    if (!file.track.Terra.Present) {
        ctx.err << "quarrex: " << path << ": the file holds no terrain\n";
        return kExitLoadFailed;
    }
    const ClearanceReport r = MeasureClearance(file.track.Terra, trace, threshold);
    JsonObject o;
    o.Single("threshold", threshold)
        .Int("points", r.Points)
        .Int("points_below", r.PointsBelow)
        .Raw("min_clearance", r.HasMin ? JsonSingle(r.MinClearance) : "null")
        .Raw("ranges", RangesJson(r));
    ctx.out << o.str() << "\n";
    return kExitOk;
}

}  // namespace zq::cli
