#pragma once

// The start-up window: the logo, a status line, and a 750 ms close delay.

#include <QDialog>

class QLabel;
class QTimer;

namespace zq {

class frmSplash : public QDialog {
    Q_OBJECT
public:
    frmSplash(const QPixmap& logo, QWidget* owner);

    void SetStatus(const QString& text);  // shown at once
    void CloseMe();                       // closes 750 ms later

    QLabel* lblStatus = nullptr;
    QTimer* tmrSplash = nullptr;

public slots:
    void tmrSplash_Timer();
};

}  // namespace zq
