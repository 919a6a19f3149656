#pragma once

// Offers a recovery copy left by an editor that closed without saving:
// Restore or Discard. Closing it any other way (the close box, Escape)
// answers neither, and the copy stays to be offered on the next start.

#include <QDialog>

#include "workflow/Recovery.h"

class QLabel;
class QPushButton;

namespace zq {

enum class RecoverChoice { Neither, Restore, Discard };

class frmRecover : public QDialog {
    Q_OBJECT
public:
    explicit frmRecover(const RecoveryEntry& entry, QWidget* owner = nullptr);

    // Neither while open, and after a close without an answer.
    RecoverChoice Choice() const { return choice_; }

    QLabel* lblMessage = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnDiscard = nullptr;

public slots:
    void btnRestore_Click();
    void btnDiscard_Click();

private:
    RecoverChoice choice_ = RecoverChoice::Neither;
};

// Shows the dialog modally over `owner` and returns the answer.
RecoverChoice ShowRecoverDialog(const RecoveryEntry& entry, QWidget* owner);

}  // namespace zq
