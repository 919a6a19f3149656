#pragma once

#include <QDialog>

class QPushButton;

namespace zq {

// "About Zyntra Quarrex...": the logo and the version.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const QPixmap& logo, QWidget* owner);

    QPushButton* btnOkay = nullptr;

public slots:
    void btnOkay_Click();
};

}  // namespace zq
