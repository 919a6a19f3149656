#include "commands/TraceCommand.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "commands/CommandLine.h"
#include "commands/Json.h"
#include "geometry/TrackTrace.h"

namespace zq::cli {
namespace {

void AppendVector(std::string& out, const Vector3D& v) {
    out += '[';
    out += JsonSingle(v.x);
    out += ", ";
    out += JsonSingle(v.y);
    out += ", ";
    out += JsonSingle(v.z);
    out += ']';
}

void AppendPoint(std::string& out, const TracePoint& p) {
    out += "{\"position\": ";
    AppendVector(out, p.Position);
    out += ", \"distance\": " + JsonSingle(p.Distance);
    out += ", \"t\": " + JsonSingle(p.T);
    out += ", \"bank\": " + JsonSingle(p.Bank);
    out += '}';
}

void AppendSegments(std::string& out, const TrackData& track, const TrackTrace& trace) {
    out += '[';
    for (std::size_t i = 0; i < trace.Segments.size(); ++i) {
        const TracedSegment& s = trace.Segments[i];
        if (i) out += ", ";
        out += "{\"index\": " + std::to_string(i);
        out += ", \"type\": " + std::to_string(track.Segments.Segments[i].SegmentType);
        out += ", \"point_count\": " + std::to_string(s.PointCount);
        out += ", \"length\": " + JsonSingle(s.Length);
        out += ", \"points\": [";
        for (std::size_t j = 0; j < s.Points.size(); ++j) {
            if (j) out += ", ";
            AppendPoint(out, s.Points[j]);
        }
        out += "]}";
    }
    out += ']';
}

void AppendSample(std::string& out, const RailSample& r) {
    out += "{\"type\": " + std::to_string(r.SegmentType) + ", \"slots\": [";
    for (int k = 0; k < kRailSlots; ++k) {
        if (k) out += ", ";
        AppendVector(out, r.Slots[static_cast<std::size_t>(k)]);
    }
    out += "]}";
}

// Every sample, or with a limit the first and the last `limit` of them.
void AppendSamples(std::string& out, const std::vector<RailSample>& samples, bool limited, std::size_t limit) {
    const std::size_t n = samples.size();
    const bool all = !limited || limit >= n / 2 + n % 2;
    out += '[';
    bool first = true;
    for (std::size_t k = 0; k < n; ++k) {
        if (!all && k >= limit && k < n - limit) continue;
        if (!first) out += ", ";
        first = false;
        AppendSample(out, samples[k]);
    }
    out += ']';
}

}  // namespace

int RunTrace(CommandContext& ctx) {
    std::string path;
    bool limited = false;
    int64_t firstAndLast = 0;
    CommandLine args(ctx);
    args.Positional("FILE", path, "a track (.zytrack) file")
        .Reads({".zytrack"})
        .Whole("--samples", "N", 0, INT64_MAX, firstAndLast, "print only the first and the last N rail samples",
               &limited);
    if (const auto done = args.Parse()) return *done;
    if (const int check = CheckInputFile(ctx, path, args.Files("FILE"), "not a track (.zytrack) file");
        check != kExitOk)
        return check;
    const std::size_t limit = static_cast<std::size_t>(firstAndLast);

    LoadedFile file;
    if (!LoadSceneFile(ctx, path, file)) return kExitLoadFailed;

    TrackTrace trace;
    const bool traced = TraceTrack(file.track, trace);
    std::string segments, samples;
    AppendSegments(segments, file.track, trace);
    AppendSamples(samples, trace.RailSamples, limited, limit);

    JsonObject o;
    o.Bool("track_loaded", traced)
        .Int("style", file.track.Track.Style)
        .Bool("closed_circuit", file.track.Segments.ClosedCircuit)
        .Raw("segments", segments)
        .Int("rail_sample_count", static_cast<int64_t>(trace.RailSamples.size()))
        .Raw("rail_samples", samples);
    ctx.out << o.str() << "\n";
    return kExitOk;
}

}  // namespace zq::cli
