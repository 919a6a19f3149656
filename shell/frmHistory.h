#pragma once

// Edit > "History...": the document's steps as a list the user may keep
// open beside the view (a dock), newest last, the saved state marked and the
// current one selected. Choosing a line asks the owner to go to that state.

#include <QDockWidget>
#include <QListWidget>
#include <functional>

#include "document/History.h"

namespace zq {

class frmHistory : public QDockWidget {
    Q_OBJECT
public:
    explicit frmHistory(QWidget* owner);

    // The list as the history is now.
    void Show(const UndoHistory& history);

    // The line of a state (0 the oldest kept).
    static QString StateText(const UndoHistory& history, int64_t place);

    std::function<void(int64_t place)> goTo;
    QListWidget* lstSteps = nullptr;

private:
    bool filling_ = false;
};

}  // namespace zq
