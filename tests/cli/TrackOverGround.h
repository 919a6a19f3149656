#pragma once

// A track file for the clearance and corridor commands: the sample track's
// records with a straight out-and-back circuit at y = 5 along z = 0 from
// x = -20 to 20, over a 5 x 5 terrain 10 m apart (points at -20..20).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Fixture.h"
#include "scene/TrackFile.h"

namespace zq::test {

inline std::string WriteTrackOverGround(const std::string& path, const std::function<float(int col, int row)>& height) {
    fixture::TrackOptions options;
    options.pointsX = 5;
    options.pointsZ = 5;
    TrackData track;
    EXPECT_TRUE(DecodeTrack(fixture::SampleTrack(options), track));
    const auto vertex = [](float x, float handle) {
        BezierVertex v;
        v.Position = {x, 5.0f, 0.0f};
        v.HandleIn = {x - handle, 5.0f, 0.0f};
        v.HandleOut = {x + handle, 5.0f, 0.0f};
        return v;
    };
    track.Vertices = {vertex(-20.0f, 40.0f / 3.0f), vertex(20.0f, -40.0f / 3.0f)};
    track.Segments.Segments.resize(2);
    track.Segments.ClosedCircuit = true;
    track.ConnectorLists.clear();
    track.Tubes.clear();
    track.Catwalks.clear();
    track.Terra.SpacingX = 10.0f;
    track.Terra.SpacingZ = 10.0f;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            track.Terra.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)) = height(col, row);
    FileBuffer buffer;
    EXPECT_TRUE(SaveTrack(path, track, buffer));
    return path;
}

}  // namespace zq::test
