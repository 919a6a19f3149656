#include "shell/frmRecover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"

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

bool OfferRecoveryCopies(Editor& editor, RecoveryWriter& writer, const AskRecover& ask, const RecoveryStatus& status) {
    if (writer.Folder().empty() || !writer.Prepare()) return false;
    const int removed = RemoveUnreadableRecovery(writer.Folder(), static_cast<int64_t>(std::time(nullptr)));
    if (removed > 0 && status) status(QString::fromStdString(RecoveryCleanupMessage(removed)));
    for (const RecoveryEntry& found : FindRecoverable(writer.Folder())) {
        RecoveryEntry mine;
        // Another editor starting now may have taken it first.
        if (!writer.Claim(found, mine)) continue;
        switch (ask(mine)) {
            case RecoverChoice::Restore:
                if (RestoreRecoveredDocument(editor, mine.copyPath, mine.kind == RecoveryKind::Track,
                                             mine.originalPath))
                    return true;
                // Kept where it was, named in the message: it matched what
                // was written, so a later version may well read it; the next
                // start offers it again, and Discard removes it.
                ReleaseRecovery(mine, found);
                editor.platform.ShowMessage(RecoveryUnreadableMessage(found), "Recover Unsaved Work",
                                            MessageIcon::Exclamation, MessageButtons::Ok);
                break;
            case RecoverChoice::Discard:
                DiscardRecovery(mine);
                break;
            case RecoverChoice::Neither:
                ReleaseRecovery(mine, found);
                break;
        }
    }
    return false;
}

void ShowRecoveryFailures(RecoveryWriter& writer, QObject* context, RecoveryStatus status) {
    writer.SetFailureObserver([context, status = std::move(status)](const std::string& reason) {
        const QString text = QString::fromLocal8Bit(RecoveryFailureMessage(reason).c_str());
        // Dropped by Qt when the context is gone first.
        QMetaObject::invokeMethod(
            context, [status, text] { status(text); }, Qt::QueuedConnection);
    });
}

void LogRecoveryFailures(const RecoveryWriter& writer) {
    const std::string log = writer.FailureLog();
    if (!log.empty()) std::fputs(log.c_str(), stderr);
}

}  // namespace zq
