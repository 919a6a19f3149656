#pragma once

// "Track Profile": the height of the track and of the ground beneath it along
// the track's distance, the clearance threshold shaded above the ground and
// the tunnel stretches marked. Hovering shows the numbers of the point under
// the mouse; a double click asks the owner to look at that place. The
// window docks below the 3D view (so the place looked at stays in sight) and
// may be floated or docked above it.

#include <QDockWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "editing/Clearance.h"

namespace zq {

class ProfileChartView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileChartView(QWidget* parent);
    void SetProfile(std::vector<ProfilePoint> profile, float threshold);
    const std::vector<ProfilePoint>& Profile() const { return profile_; }
    int Highlight() const { return highlight_; }
    // The point under picture column x (-1 when the profile is empty).
    int PointAt(double x) const;

    std::function<void(const ProfilePoint&)> lookAt;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    std::vector<ProfilePoint> profile_;
    float threshold_ = 2.0f;
    int highlight_ = -1;
};

class frmTrackProfile : public QDockWidget {
    Q_OBJECT
public:
    explicit frmTrackProfile(QWidget* owner);
    void Show(std::vector<ProfilePoint> profile, float threshold);

    ProfileChartView* pbProfile = nullptr;
};

}  // namespace zq
