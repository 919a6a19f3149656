#pragma once

// The three ask dialogs of the document workflow: a question, two answers
// (btnMain 0 and 1) and "Don't Ask Me Again.". They close only through one of
// their buttons: the close box and Escape are refused.

#include <QDialog>
#include <array>
#include <cstdint>

#include "workflow/Documents.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QPushButton;

namespace zq {

class frmAskDialog : public QDialog {
    Q_OBJECT
public:
    // `setting` becomes the clicked index + 1 when the box is ticked.
    frmAskDialog(AskKind kind, AskChoices& setting, QWidget* owner = nullptr);

    // The index of the button that closed the dialog (AskResult); -1 while open.
    int16_t AskResult() const { return askResult_; }

    std::array<QPushButton*, 2> btnMain{};
    QCheckBox* chkDontAskAgain = nullptr;
    QLabel* lblMessage = nullptr;

public slots:
    void btnMain_Click(int index);
    void reject() override;  // Escape: refused like the close box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AskChoices& setting_;
    int16_t askResult_ = -1;
    bool closing_ = false;
};

class frmAskLoadTrackTerrain : public frmAskDialog {
    Q_OBJECT
public:
    frmAskLoadTrackTerrain(AskChoices& setting, QWidget* owner = nullptr)
        : frmAskDialog(AskKind::LoadTrackTerrain, setting, owner) {}
};

class frmAskLoadNoTerrain : public frmAskDialog {
    Q_OBJECT
public:
    frmAskLoadNoTerrain(AskChoices& setting, QWidget* owner = nullptr)
        : frmAskDialog(AskKind::LoadNoTerrain, setting, owner) {}
};

class frmAskImportOverwrite : public frmAskDialog {
    Q_OBJECT
public:
    frmAskImportOverwrite(AskChoices& setting, QWidget* owner = nullptr)
        : frmAskDialog(AskKind::ImportOverwrite, setting, owner) {}
};

// Shows the dialog of `kind` modally over `owner` and returns AskResult.
// frmMain's DocumentWindow::Ask calls this.
int16_t ShowAskDialog(AskKind kind, AskChoices& setting, QWidget* owner);

}  // namespace zq
