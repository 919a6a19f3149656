#include "ui/frmViewTexture.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"

namespace zq {
namespace {

// The dialog as it looks with nothing to show: the label alone.
constexpr int kFormWidth = 280;
constexpr int kFormHeight = 60;

}  // namespace

frmViewTexture::frmViewTexture(const std::string& appFolder, const std::string& textureViewPath, cDIBSection& image,
                               Platform& platform, QWidget* owner)
    : QDialog(owner),
      name_(textureViewPath),
      path_(ResolveAppFile(appFolder, textureViewPath)),
      image_(image),
      platform_(platform) {
    setObjectName("frmViewTexture");
    setWindowTitle("View Texture...");
    setModal(true);

    // Placed by hand: on success the window is cut to the picture, which
    // leaves the label outside it.
    pbView = new QLabel(this);
    pbView->setObjectName("pbView");
    pbView->setGeometry(0, 0, kFormWidth, 0);
    Label1 = new QLabel("Invalid Picture File or Filename", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 20, kFormWidth, 20);
    lblReason = new QLabel(this);
    lblReason->setObjectName("lblReason");
    lblReason->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblReason->setWordWrap(true);
    lblReason->hide();
    pbView->installEventFilter(this);
    Label1->installEventFilter(this);
    lblReason->installEventFilter(this);
    resize(kFormWidth, kFormHeight);

    Form_Load();
}

void frmViewTexture::Form_Load() {
    LoadResult = LoadImageFile(path_, image_, platform_);
    if (LoadResult < 0) {
        pbView->hide();
        Label1->show();
        ShowReason();
        return;
    }
    // The window is cut to the picture; a small picture would still show
    // the label across it.
    Label1->hide();
    const DecodedPicture picture = image_.ToPicture();
    const QImage shown(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
    pbView->setGeometry(0, 0, picture.width, picture.height);
    pbView->setPixmap(QPixmap::fromImage(shown.copy()));
    // Large textures are not scaled down: the window may run off the screen.
    setFixedSize(picture.width, picture.height);
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        // Centred; a window larger than the screen starts at its top-left corner.
        move(area.x() + std::max(0, (area.width() - width()) / 2),
             area.y() + std::max(0, (area.height() - height()) / 2));
    }
    pbView->show();
}

void frmViewTexture::ShowReason() {
    // The path shortened in its middle to the dialog's width (whole in the
    // tip), the reason wrapped below it.
    const int width = kFormWidth - 8;
    // A name that leads outside the application folder resolves to nothing:
    // it is shown as it was stored.
    const QString path = QString::fromStdString(path_.empty() ? name_ : path_);
    const std::string reason = path_.empty() ? "Textures must be in the application's folder."
                                             : LoadImageFailureText(path_, static_cast<LoadImageResult>(LoadResult));
    const QString shown = lblReason->fontMetrics().elidedText(path, Qt::ElideMiddle, width);
    lblReason->setText(shown + "\n" + QString::fromStdString(reason));
    lblReason->setToolTip(path);
    const int height = lblReason->heightForWidth(width);
    lblReason->setGeometry(4, 44, width, height);
    lblReason->show();
    resize(kFormWidth, std::max(kFormHeight, 44 + height + 8));
}

bool frmViewTexture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && (watched == pbView || watched == Label1 || watched == lblReason)) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmViewTexture::mousePressEvent(QMouseEvent* event) {
    event->accept();
    reject();
}

}  // namespace zq
