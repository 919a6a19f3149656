/*
 * Builds the question about a recovery copy and turns the way it is closed into an answer. The
 * constructor takes its text from RecoveryMessage and wires each button to a slot, which stores
 * its choice and closes the dialog. ShowRecoverDialog runs the dialog and reads that stored
 * choice; a close that reaches neither slot leaves it at Neither.
 */
#include "shell/frmRecover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zq {

frmRecover::frmRecover(const RecoveryEntry& entry, QWidget* owner) : QDialog(owner) {
    setObjectName("frmRecover");
    setWindowTitle("Recover Unsaved Work");
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel(this);
    icon->setObjectName("imgIcon");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    lblMessage = new QLabel(QString::fromUtf8(RecoveryMessage(entry).c_str()), this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(360);
    // A file name is shown as it is, never read as markup.
    lblMessage->setTextFormat(Qt::PlainText);

    btnRestore = new QPushButton("Restore", this);
    btnRestore->setObjectName("btnRestore");
    btnDiscard = new QPushButton("Discard", this);
    btnDiscard->setObjectName("btnDiscard");
    // With auto-default off, Enter on a focused Discard still presses Restore, so a stray Enter
    // does not give up the copy.
    btnDiscard->setAutoDefault(false);
    btnRestore->setDefault(true);
    connect(btnRestore, &QPushButton::clicked, this, &frmRecover::btnRestore_Click);
    connect(btnDiscard, &QPushButton::clicked, this, &frmRecover::btnDiscard_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnDiscard);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(lblMessage, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void frmRecover::btnRestore_Click() {
    choice_ = RecoverChoice::Restore;
    accept();
}

void frmRecover::btnDiscard_Click() {
    choice_ = RecoverChoice::Discard;
    accept();
}

RecoverChoice ShowRecoverDialog(const RecoveryEntry& entry, QWidget* owner) {
    frmRecover dialog(entry, owner);
    // The result of exec() is not used: both buttons accept, so only Choice() tells them apart.
    dialog.exec();
    return dialog.Choice();
}

}  // namespace zq
