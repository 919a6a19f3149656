/*
 * Shows the manual page at a given path in a text browser with an OK button, or a message in its
 * place when the file is not there.
 */
#include "shell/frmHelp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace zq {

frmHelp::frmHelp(const std::string& page, QWidget* owner) : QDialog(owner) {
    setObjectName("frmHelp");
    setWindowTitle("ZyntraQuarrex Help");
    setModal(false);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName("txtHelp");
    // Links to other sites go to the system, pages of the manual stay here.
    txtHelp->setOpenExternalLinks(true);
    // The path arrives in the system's 8-bit encoding and is converted before Qt looks for the
    // file.
    const QString file = QString::fromLocal8Bit(page.c_str());
    if (QFileInfo(file).isFile()) {
        txtHelp->setSource(QUrl::fromLocalFile(file));
    } else {
        // The message includes the path, so the user can see where the manual was expected.
        txtHelp->setPlainText("The manual could not be found:\n" + file);
    }
    btnOkay = new QPushButton("OK", this);
    btnOkay->setObjectName("btnOkay");
    connect(btnOkay, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtHelp);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOkay);
    layout->addLayout(buttons);
    resize(720, 560);
}

}  // namespace zq
