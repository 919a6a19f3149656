#include "shell/RideCamera.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "workflow/mCamera.h"

namespace zq {
namespace {

// About a frame of a 60 Hz screen; the ride follows the clock, not the ticks.
constexpr int kRideTickMs = 16;
// The position bar's steps: a tenth of a percent of the ride.
constexpr int kBarSteps = 1000;
// A tick after a long stall (a dialog, a slow frame) moves the ride by at
// most this much, so it never jumps a stretch nobody saw.
constexpr double kLongestStep = 0.25;

}  // namespace

QString RideSpeedText(double v) { return QString("Speed: %1 m/s").arg(v, 0, 'f', 1); }
QString RideHeightText(double h) { return QString("Height: %1 m").arg(h, 0, 'f', 1); }

RideCamera::RideCamera(QStatusBar* bar, CameraState& camera, std::function<void()> moved, QObject* parent)
    : QObject(parent), camera_(camera), moved_(std::move(moved)), clock_(new QElapsedTimer) {
    setObjectName("rideCamera");
    barRidePosition = new QProgressBar(bar);
    barRidePosition->setObjectName("barRidePosition");
    barRidePosition->setRange(0, kBarSteps);
    barRidePosition->setTextVisible(false);
    barRidePosition->setFixedWidth(160);
    barRidePosition->setToolTip("Ride Position");
    lblRideSpeed = new QLabel(bar);
    lblRideSpeed->setObjectName("lblRideSpeed");
    lblRideHeight = new QLabel(bar);
    lblRideHeight->setObjectName("lblRideHeight");
    if (bar) {
        bar->addPermanentWidget(barRidePosition);
        bar->addPermanentWidget(lblRideSpeed);
        bar->addPermanentWidget(lblRideHeight);
    }
    ShowReadOut(false);
    tmrRide = new QTimer(this);
    tmrRide->setObjectName("tmrRide");
    tmrRide->setInterval(kRideTickMs);
    connect(tmrRide, &QTimer::timeout, this, &RideCamera::Tick);
}

RideCamera::~RideCamera() { delete clock_; }

bool RideCamera::StartOrPause(const TrackTrace& trace) {
    if (active_ && along_ < path_.Length()) {
        paused_ = !paused_;
        if (paused_) {
            tmrRide->stop();
        } else {
            clock_->restart();
            tmrRide->start();
        }
        return true;
    }
    if (!active_) {
        RidePath path(trace);
        if (path.Empty()) return false;
        path_ = std::move(path);
        saved_ = camera_;
        active_ = true;
    }
    // From the start: a new ride, or one that reached its end.
    paused_ = false;
    time_ = 0.0;
    ShowReadOut(true);
    Place();
    clock_->restart();
    tmrRide->start();
    return true;
}

void RideCamera::Stop() {
    if (!active_) return;
    tmrRide->stop();
    active_ = false;
    paused_ = false;
    camera_ = saved_;
    ShowReadOut(false);
    if (moved_) moved_();
}

void RideCamera::Advance(double seconds) {
    if (!active_ || paused_ || !(seconds > 0.0)) return;
    time_ = std::min(time_ + std::min(seconds, kLongestStep), path_.Duration());
    Place();
    // At the end the ride waits there: P rides again, Escape ends it.
    if (time_ >= path_.Duration()) {
        tmrRide->stop();
        paused_ = true;
    }
}

void RideCamera::Tick() {
    const double seconds = static_cast<double>(clock_->restart()) / 1000.0;
    Advance(seconds);
}

void RideCamera::Place() {
    along_ = path_.AlongAtTime(time_);
    const RidePose pose = path_.PoseAt(along_);
    camera_ = RideCameraState(pose);
    const double length = path_.Length();
    barRidePosition->setValue(length > 0.0 ? static_cast<int>(std::lround(along_ / length * kBarSteps)) : 0);
    lblRideSpeed->setText(RideSpeedText(pose.Speed));
    lblRideHeight->setText(RideHeightText(pose.Height));
    if (moved_) moved_();
}

void RideCamera::ShowReadOut(bool shown) {
    barRidePosition->setVisible(shown);
    lblRideSpeed->setVisible(shown);
    lblRideHeight->setVisible(shown);
}

}  // namespace zq
