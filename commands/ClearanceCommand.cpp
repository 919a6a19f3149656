#include "commands/ClearanceCommand.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "commands/CommandLine.h"
#include "commands/Json.h"
#include "editing/Clearance.h"
#include "geometry/TrackTrace.h"
#include "picture/PngWrite.h"
#include "platform/qt/ProfileChart.h"
#include "scene/FileSystem.h"
#include "scene/TextNumbers.h"

namespace zq::cli {
namespace {

bool ReadThreshold(const std::string& s, float& out) { return ReadFiniteSingle(s, out); }

bool ReadSize(const std::string& s, int32_t& w, int32_t& h) {
    const std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    const auto whole = [](const std::string& t, int32_t& out) {
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return !t.empty() && ec == std::errc() && p == t.data() + t.size() && out >= 1 && out <= 8192;
    };
    return whole(s.substr(0, x), w) && whole(s.substr(x + 1), h);
}

// "1.6x2.2": the envelope's width and height in metres.
bool ReadEnvelope(const std::string& s, Envelope& e) {
    const std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    Envelope read;
    if (!ReadFiniteSingle(s.substr(0, x), read.Width) || !ReadFiniteSingle(s.substr(x + 1), read.Height) ||
        !EnvelopeValid(read))
        return false;
    e = read;
    return true;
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
    std::string plot;
    bool plotGiven = false, envelopeGiven = false;
    int32_t width = 960, height = 360;
    Envelope envelope;
    CommandLine args(ctx);
    args.Positional("FILE", path, "a track (.zytrack) file with terrain")
        .Reads({".zytrack", ".zytera"})
        .Value("--min", "M", "takes a number of metres", [&](const std::string& v) { return ReadThreshold(v, threshold); },
               "the clearance below which a stretch is reported (default 2)")
        .Text("--plot", "OUT.png", plot, "also draw the track profile chart into this picture", &plotGiven)
        .Writes({".png"})
        .Value("--size", "WxH", "takes WIDTHxHEIGHT, each from 1 to 8192",
               [&](const std::string& v) { return ReadSize(v, width, height); },
               "the chart's size in pixels (default 960x360)")
        .Value("--envelope", "WxH", "takes WIDTHxHEIGHT in metres, each above 0 and at most 20",
               [&](const std::string& v) { return ReadEnvelope(v, envelope); },
               "also measure the train's envelope, W wide and H tall above the rails, banked with the track (the "
               "editor's is 1.6x2.2)",
               &envelopeGiven)
        .Needs("--size", "--plot");
    if (const auto done = args.Parse()) return *done;
    if (plotGiven) {
        if (const int check = CheckOutputFile(ctx, plot, args.Files("--plot")); check != kExitOk) return check;
    }
    if (const int check = CheckInputFile(ctx, path, args.Files("FILE")); check != kExitOk) return check;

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
    std::vector<ProfilePoint> profile = TrackProfile(r);
    if (envelopeGiven) {
        const ClearanceReport e = MeasureEnvelopeClearance(file.track.Terra, trace, envelope, threshold);
        o.Single("envelope_width", envelope.Width)
            .Single("envelope_height", envelope.Height)
            .Int("envelope_points_below", e.PointsBelow)
            .Raw("envelope_min_clearance", e.HasMin ? JsonSingle(e.MinClearance) : "null")
            .Raw("envelope_ranges", RangesJson(e));
        MarkEnvelope(profile, e);
    }
    if (plotGiven) {
        const std::vector<uint8_t> png = EncodePng(width, height, ProfileChartPixels(profile, threshold, width, height));
        const Status written =
            png.empty() ? Status::FileFailure("the picture could not be encoded", plot) : WriteFileAtomic(plot, png);
        if (!written) {
            ctx.err << "quarrex: " << plot << ": " << written.Message() << "\n";
            return kExitLoadFailed;
        }
    }
    ctx.out << o.str() << "\n";
    return kExitOk;
}

}  // namespace zq::cli
