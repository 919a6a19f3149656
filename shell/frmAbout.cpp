/*
 * Builds the About dialog: the logo handed in by the caller on top, and under it the version text
 * beside an OK button that ends the dialog.
 */
#include "shell/frmAbout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

frmAbout::frmAbout(const QPixmap& logo, QWidget* owner) : QDialog(owner) {
    setObjectName("frmAbout");
    setWindowTitle("About Zyntra Quarrex...");
    auto* picture = new QLabel(this);
    picture->setObjectName("imgLogo");
    picture->setPixmap(logo);
    auto* version = new QLabel("v1.3.2.0", this);
    version->setObjectName("lblVersion");
    btnOkay = new QPushButton("OK", this);
    btnOkay->setObjectName("btnOkay");
    btnOkay->setDefault(true);
    connect(btnOkay, &QPushButton::clicked, this, &frmAbout::btnOkay_Click);
    auto* row = new QHBoxLayout;
    row->addWidget(version);
    // The stretch takes the spare width, which keeps the version at the left and the button at the
    // right.
    row->addStretch();
    row->addWidget(btnOkay);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(row);
}

void frmAbout::btnOkay_Click() { accept(); }

}  // namespace zq
