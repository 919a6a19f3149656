/*
 * Shows a logo over a status line until CloseMe starts the timer whose timeout closes the window.
 */
#include "shell/frmSplash.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

frmSplash::frmSplash(const QPixmap& logo, QWidget* owner) : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    // close() also deletes the window, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* picture = new QLabel(this);
    picture->setObjectName("imgLogo");
    picture->setPixmap(logo);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setFont(QFont("Arial"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(picture);
    layout->addWidget(lblStatus);

    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName("tmrSplash");
    tmrSplash->setInterval(750);
    connect(tmrSplash, &QTimer::timeout, this, &frmSplash::tmrSplash_Timer);
}

void frmSplash::SetStatus(const QString& text) {
    lblStatus->setText(text);
    // Paints at once instead of waiting for the event loop, which start-up work may keep from
    // running.
    repaint();
}

void frmSplash::CloseMe() { tmrSplash->start(); }

void frmSplash::tmrSplash_Timer() {
    tmrSplash->stop();
    close();
}

}  // namespace zq
