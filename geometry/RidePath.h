#pragma once

// The rider's path along the traced track: where the eye is at any distance
// along the track (above the rails' centre line, looking along the track,
// rolled with the rails), and how fast a train would pass there (its energy
// kept from the start, less a little friction, never slower than a lift or
// a booster would carry it). Both the editor's ride camera and the
// command-line ride frames read it, so they show the same ride. No Qt, no GL.

#include <cstdint>
#include <vector>

#include "geometry/TrackTrace.h"

namespace zq {

struct RideSettings {
    double EyeHeight = 1.2;   // metres above the rails' centre line, along the track's up
    double MinSpeed = 3.0;    // m/s: lifts and flats are passed at this speed at least
    double StartSpeed = 0.0;  // m/s at distance 0 (a train leaving the station from rest)
    double Friction = 0.01;   // rolling friction: the share of gravity that brakes the train
    double Gravity = 9.81;    // m/s²
};

// The camera at one point of the ride. The angles follow the editor's camera:
// yaw about Y, then pitch about X, then roll about the view axis, degrees,
// counter-clockwise seen from the axis' positive end; a level track heading
// along -Z has all three 0, and a track banked by b rolls the camera by b.
struct RidePose {
    double Along = 0.0;  // metres from the start of the ride
    Vector3D Eye;
    Vector3D Forward;  // unit vectors in the world
    Vector3D Up;
    float Pitch = 0.0f;
    float Yaw = 0.0f;
    float Roll = 0.0f;
    double Speed = 0.0;   // m/s
    double Height = 0.0;  // the rails' centre line's height (world y)
};

class RidePath {
public:
    // An empty path (no trace points) has length 0 and no frames.
    RidePath() = default;
    explicit RidePath(const TrackTrace& trace, const RideSettings& settings = {});

    bool Empty() const { return stations_.empty(); }
    // The whole ride's length in metres (a closed circuit's closing stretch included).
    double Length() const { return stations_.empty() ? 0.0 : stations_.back().Along; }
    // Seconds from start to end at the ride's speed.
    double Duration() const { return stations_.empty() ? 0.0 : stations_.back().Time; }

    // The pose at `along` metres, held within 0..Length().
    RidePose PoseAt(double along) const;
    // Where the train is `seconds` after the start, held within 0..Duration().
    double AlongAtTime(double seconds) const;

    // The frames of the ride at `fps` frames per second: one at every 1/fps
    // seconds from 0 while within the duration (so at least one). 0 for an
    // empty path or fps not above 0.
    int32_t FrameCount(double fps) const;
    // Where frame `index` shows the train.
    double AlongAtFrame(int32_t index, double fps) const;

private:
    struct Station {
        double Along = 0.0;
        double Time = 0.0;
        double Speed = 0.0;
        double Centre[3] = {};
        double Forward[3] = {};
        double Up[3] = {};
    };
    std::size_t StationBefore(double along) const;
    std::vector<Station> stations_;
    double eyeHeight_ = 1.2;
};

}  // namespace zq
