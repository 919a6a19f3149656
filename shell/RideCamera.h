#pragma once

// The editor's ride camera: View > Ride Camera (P) carries the camera along
// the traced track at the rider's eye and the train's speed, P again pauses
// and resumes, Escape stops and puts the camera back where it was. While it
// rides, the status bar shows a position bar, the speed and the height. The
// frame is drawn exactly as any other (level of detail and all); only the
// camera comes from the ride path.

#include <QObject>
#include <QString>
#include <functional>

#include "geometry/RidePath.h"
#include "render/RenderTypes.h"

class QElapsedTimer;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

namespace zq {

class RideCamera : public QObject {
    Q_OBJECT
public:
    // `camera` is the view's; `moved` redraws after each step of the ride.
    RideCamera(QStatusBar* bar, CameraState& camera, std::function<void()> moved, QObject* parent);
    ~RideCamera() override;

    bool Active() const { return active_; }
    bool Paused() const { return active_ && paused_; }
    double Along() const { return along_; }
    const RidePath& Path() const { return path_; }

    // P: starts a ride from the start of `trace` (false when it has nothing
    // to ride), or pauses and resumes the one under way; at the end of the
    // ride it starts again from the start.
    bool StartOrPause(const TrackTrace& trace);
    // Escape: the ride ends and the camera is where it was before it began.
    void Stop();
    // Moves the ride on by `seconds` of its time (the timer's tick; tests
    // step it by hand).
    void Advance(double seconds);

    QProgressBar* barRidePosition = nullptr;
    QLabel* lblRideSpeed = nullptr;
    QLabel* lblRideHeight = nullptr;
    QTimer* tmrRide = nullptr;

private:
    void Place();
    void ShowReadOut(bool shown);
    void Tick();

    CameraState& camera_;
    std::function<void()> moved_;
    RidePath path_;
    CameraState saved_;
    bool active_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    double along_ = 0.0;
    QElapsedTimer* clock_ = nullptr;
};

// "12.3 m/s" and "45.6 m" as the status bar shows them.
QString RideSpeedText(double metresPerSecond);
QString RideHeightText(double metres);

}  // namespace zq
