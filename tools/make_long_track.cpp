// make_long_track POINTS OUT.zytrack: writes a closed loop whose trace has
// about POINTS trace points (100 m segments with hills and roll), for trying
// the editor and the tools on very long tracks.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene/TrackFile.h"
#include "tools/LongTrack.h"

int main(int argc, char** argv) {
    const std::string usage = "usage: make_long_track POINTS OUT.zytrack\n";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("%swrites a closed, hilly loop whose trace has about POINTS trace points (1000 to 10000000)\n",
                    usage.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "make_long_track: expected POINTS and OUT.zytrack; %s", usage.c_str());
        return 64;
    }
    char* end = nullptr;
    const long long points = std::strtoll(argv[1], &end, 10);
    if (!end || *end != '\0' || points < 1000 || points > 10000000) {
        std::fprintf(stderr, "make_long_track: POINTS must be a whole number from 1000 to 10000000, not '%s'\n", argv[1]);
        return 64;
    }
    zq::TrackData track = zq::tools::LongLoopTrackOfPoints(points);
    zq::TrackTrace trace;
    if (!zq::TraceTrack(track, trace)) {
        std::fprintf(stderr, "make_long_track: the loop does not trace\n");
        return 1;
    }
    long long traced = 0;
    for (const zq::TracedSegment& s : trace.Segments) traced += s.PointCount;
    zq::FileBuffer buffer;
    if (const zq::Status saved = zq::SaveTrack(argv[2], track, buffer); !saved) {
        std::fprintf(stderr, "make_long_track: cannot write %s: %s\n", argv[2], saved.Message().c_str());
        return 2;
    }
    std::printf("%s: %zu segments, %lld trace points\n", argv[2], track.Segments.Segments.size(), traced);
    return 0;
}
