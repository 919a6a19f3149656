// The first thing a newcomer runs: the command-line tool on the shipped demo
// tracks, from the folder the build copies them to.

#include <gtest/gtest.h>

#include <string>

#include "RunProcess.h"

namespace zq {
namespace {

using fixture::RunQuarrex;

class DemoTrackCli : public ::testing::TestWithParam<const char*> {
protected:
    std::string Path() const { return std::string(ZQ_BINARY_DIR) + "/tracks/" + GetParam(); }
};

TEST_P(DemoTrackCli, InfoDescribesAClosedCircuit) {
    const auto r = RunQuarrex({"info", Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"closed_circuit\": true"), std::string::npos) << r.out;
}

TEST_P(DemoTrackCli, TracesSoTheEditorLoadsTheTrack) {
    const auto r = RunQuarrex({"trace", Path(), "--samples", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"track_loaded\": true"), std::string::npos) << r.out.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Data, DemoTrackCli, ::testing::Values("Demo.zytrack", "NoTerrain.zytrack"));

}  // namespace
}  // namespace zq
