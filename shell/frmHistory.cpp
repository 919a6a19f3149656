#include "shell/frmHistory.h"

#include <QSignalBlocker>

namespace zq {

frmHistory::frmHistory(QWidget* owner) : QDockWidget("History", owner) {
    setObjectName("frmHistory");
    lstSteps = new QListWidget(this);
    lstSteps->setObjectName("lstSteps");
    lstSteps->setSelectionMode(QAbstractItemView::SingleSelection);
    setWidget(lstSteps);
    // A click or the keys on a line: go to that state.
    connect(lstSteps, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_ || row < 0 || !goTo) return;
        goTo(row);
    });
}

QString frmHistory::StateText(const UndoHistory& history, int64_t place) {
    QString text;
    if (place == 0) {
        text = "Start";
    } else {
        const std::vector<std::string> names = HistoryStepNames(history);
        text = QString::fromStdString(names[static_cast<std::size_t>(place - 1)]);
    }
    if (place == history.Saved) text += "  (saved)";
    return text;
}

void frmHistory::Show(const UndoHistory& history) {
    filling_ = true;
    const QSignalBlocker quiet(lstSteps);
    lstSteps->clear();
    for (int64_t place = 0; place < history.StateCount(); ++place) {
        auto* item = new QListWidgetItem(StateText(history, place), lstSteps);
        // The states Redo would bring are shown as such.
        if (place > history.Current()) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    }
    lstSteps->setCurrentRow(static_cast<int>(history.Current()));
    filling_ = false;
}

}  // namespace zq
