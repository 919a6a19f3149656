#include "shell/frmTrackProfile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/qt/ProfileChart.h"

namespace zq {

ProfileChartView::ProfileChartView(QWidget* parent) : QWidget(parent) {
    setObjectName("pbProfile");
    setMouseTracking(true);
    // Small enough to sit below the view without squeezing it.
    setMinimumSize(360, 160);
}

void ProfileChartView::SetProfile(std::vector<ProfilePoint> profile, float threshold) {
    profile_ = std::move(profile);
    threshold_ = threshold;
    // An index into the old points could lie past the end of the new ones.
    highlight_ = -1;
    update();
}

int ProfileChartView::PointAt(double x) const {
    return ProfilePointAt(ProfileChartFrameFor(rect(), profile_, threshold_), profile_, x);
}

void ProfileChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintProfileChart(p, rect(), profile_, threshold_, highlight_);
}

void ProfileChartView::mouseMoveEvent(QMouseEvent* event) {
    const int i = PointAt(event->position().x());
    if (i != highlight_) {
        highlight_ = i;
        update();
    }
    if (i >= 0)
        QToolTip::showText(event->globalPosition().toPoint(), ProfilePointText(profile_[static_cast<std::size_t>(i)]),
                           this);
}

void ProfileChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int i = PointAt(event->position().x());
    // Calling an empty std::function throws, so the check lets lookAt stay unset.
    if (i >= 0 && lookAt) lookAt(profile_[static_cast<std::size_t>(i)]);
}

void ProfileChartView::leaveEvent(QEvent*) {
    highlight_ = -1;
    update();
}

frmTrackProfile::frmTrackProfile(QWidget* owner) : QDockWidget("Track Profile", owner) {
    setObjectName("frmTrackProfile");
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    auto* holder = new QWidget(this);
    pbProfile = new ProfileChartView(holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(pbProfile);
    setWidget(holder);
}

void frmTrackProfile::Show(std::vector<ProfilePoint> profile, float threshold) {
    pbProfile->SetProfile(std::move(profile), threshold);
    show();
    raise();
}

}  // namespace zq
