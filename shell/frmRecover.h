#pragma once

// Offers a recovery copy left by an editor that closed without saving:
// Restore or Discard. Closing it any other way (the close box, Escape)
// answers neither, and the copy stays to be offered on the next start.

#include <QDialog>
#include <QString>
#include <functional>

#include "workflow/Recovery.h"

class QLabel;
class QPushButton;

namespace zq {

struct Editor;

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

// How the editor asks about one copy (the dialog above, or a test's answer).
using AskRecover = std::function<RecoverChoice(const RecoveryEntry& entry)>;
// Where a one-line note goes (the status bar).
using RecoveryStatus = std::function<void(const QString& text)>;

// At start-up: takes this editor's recovery lock (a folder that cannot be
// used is told through the writer's observer now, not at the first edit),
// removes old copies nobody can read (saying so once with `status`), then
// offers each copy that no running editor holds, one at a time. True when a
// copy was restored: it is the document now, and its files this editor's
// own recovery copy. A copy that does not open is named in a message and
// kept for the next start.
bool OfferRecoveryCopies(Editor& editor, RecoveryWriter& writer, const AskRecover& ask, const RecoveryStatus& status);

// Every copy `writer` cannot keep is told with `status` on `context`'s
// thread (the writer tells from its own), once for each failure. The writer
// must go before `context` does.
void ShowRecoveryFailures(RecoveryWriter& writer, QObject* context, RecoveryStatus status);

// Writes the failures to keep a copy to the standard error: the log an
// editor leaves as it closes.
void LogRecoveryFailures(const RecoveryWriter& writer);

}  // namespace zq
