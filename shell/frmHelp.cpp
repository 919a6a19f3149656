#include "shell/frmHelp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace zq {

frmHelp::frmHelp(const std::string& page, Platform& platform, QWidget* owner)
    : QDialog(owner), page_(page), platform_(platform) {
    setObjectName("frmHelp");
    setWindowTitle("ZyntraQuarrex Help");
    setModal(false);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName("txtHelp");
    // Links to other sites go to the system, pages of the manual stay here.
    txtHelp->setOpenExternalLinks(true);
    const QString file = QString::fromLocal8Bit(page.c_str());
    if (QFileInfo(file).isFile()) {
        txtHelp->setSource(QUrl::fromLocalFile(file));
    } else {
        txtHelp->setPlainText("The manual could not be found:\n" + file);
    }
    lblBrowser = new QLabel(this);
    lblBrowser->setObjectName("lblBrowser");
    btnBrowser = new QPushButton("Open in &Browser", this);
    btnBrowser->setObjectName("btnBrowser");
    btnBrowser->setAutoDefault(false);
    connect(btnBrowser, &QPushButton::clicked, this, &frmHelp::btnBrowser_Click);
    btnOkay = new QPushButton("OK", this);
    btnOkay->setObjectName("btnOkay");
    connect(btnOkay, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtHelp);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblBrowser, 1);
    buttons->addWidget(btnBrowser);
    buttons->addWidget(btnOkay);
    layout->addLayout(buttons);
    resize(720, 560);
}

void frmHelp::btnBrowser_Click() {
    lblBrowser->clear();
    btnBrowser->setEnabled(false);
    // The answer may come after this window has closed.
    QPointer<frmHelp> self(this);
    platform_.OpenDocumentThen(page_, [self](bool opened) {
        if (!self) return;
        self->btnBrowser->setEnabled(true);
        if (!opened) self->lblBrowser->setText("No browser could be opened; the manual stays here.");
    });
}

}  // namespace zq
