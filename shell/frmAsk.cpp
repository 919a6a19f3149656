/*
 * Builds one dialog class for three questions, with the texts and icon looked up by kind. A click
 * on either button records the answer, optionally stores it as the lasting choice, and only then
 * lets the dialog close. ShowAskDialog wraps the whole exchange in one blocking call.
 */
#include "shell/frmAsk.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zq {
namespace {

// What differs between the questions. The pointers refer to string literals, so copies of this
// struct need no cleanup.
struct AskTexts {
    const char* objectName;
    const char* caption;
    const char* message;
    const char* button0;
    const char* button1;
    QStyle::StandardPixmap icon;
};

AskTexts TextsFor(AskKind kind) {
    switch (kind) {
        case AskKind::LoadTrackTerrain:
            return {"frmAskLoadTrackTerrain",
                    "Track Contains Terrain Data...",
                    "This track already contains terrain data.  Would you like to load this track's terrain, losing "
                    "the current terrain in the editor?  Or merge this track with the current terrain?",
                    "Load Track's Terrain",
                    "Merge Track with Current Terrain",
                    QStyle::SP_MessageBoxQuestion};
        case AskKind::LoadNoTerrain:
            return {"frmAskLoadNoTerrain",
                    "Track Does Not Have Terrain...",
                    "This track does not have any terrain, but there is terrain in the editor.  Would you like to "
                    "remove the current terrain?  Or keep the terrain and merge it with this track?",
                    "Remove Terrain",
                    "Keep Terrain",
                    QStyle::SP_MessageBoxQuestion};
        // Leaves the switch so that the return below also serves any other value, and the function
        // has a result on every path.
        case AskKind::ImportOverwrite:
            break;
    }
    return {"frmAskImportOverwrite",
            "Overwrite Current Terrain...",
            "Importing terrain will overwrite the terrain currently in the editor.  Are you sure you wish to continue?",
            "Yes",
            "No",
            QStyle::SP_MessageBoxWarning};
}

}  // namespace

// `setting` is held by reference and written at the click, so it must outlive the dialog.
frmAskDialog::frmAskDialog(AskKind kind, AskChoices& setting, QWidget* owner) : QDialog(owner), setting_(setting) {
    const AskTexts texts = TextsFor(kind);
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    setModal(true);
    // No close box to offer; a window manager that shows one anyway is
    // refused in closeEvent.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel(this);
    icon->setObjectName("imgIcon");
    icon->setPixmap(style()->standardIcon(texts.icon).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    lblMessage = new QLabel(QString::fromUtf8(texts.message), this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(360);

    chkDontAskAgain = new QCheckBox("Don't Ask Me Again.", this);
    chkDontAskAgain->setObjectName("chkDontAskAgain");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkDontAskAgain);
    buttons->addStretch();
    const char* captions[2] = {texts.button0, texts.button1};
    for (int i = 0; i < 2; ++i) {
        btnMain[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        btnMain[i]->setObjectName(QString("btnMain%1").arg(i));
        // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then
        // take over Enter. With this off, Enter stays with button 0.
        btnMain[i]->setAutoDefault(false);
        connect(btnMain[i], &QPushButton::clicked, this, [this, i] { btnMain_Click(i); });
        buttons->addWidget(btnMain[i]);
    }
    btnMain[0]->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(lblMessage, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void frmAskDialog::btnMain_Click(int index) {
    askResult_ = static_cast<int16_t>(index);
    // Stored one higher than the index: button 0 gives 1 and button 1 gives 2. Without the tick
    // the setting keeps its value.
    if (chkDontAskAgain->isChecked()) setting_ = static_cast<AskChoices>(index + 1);
    // Set before done(), so that a close event arising from it passes the test in closeEvent.
    closing_ = true;
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog calls this for Escape; before a button is clicked the call has no effect.
void frmAskDialog::reject() {
    if (closing_) QDialog::reject();
}

void frmAskDialog::closeEvent(QCloseEvent* event) {
    if (closing_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// Blocks until a button is clicked. The dialog is hidden by then but still alive, so its result
// can be read: 0 or 1.
int16_t ShowAskDialog(AskKind kind, AskChoices& setting, QWidget* owner) {
    frmAskDialog dialog(kind, setting, owner);
    dialog.exec();
    return dialog.AskResult();
}

}  // namespace zq
