#pragma once

// The manual in a window of the editor's own, for when the system has no
// browser to open it in: modeless, owned by the main window.

#include <QDialog>
#include <string>

class QPushButton;
class QTextBrowser;

namespace zq {

class frmHelp : public QDialog {
    Q_OBJECT
public:
    frmHelp(const std::string& page, QWidget* owner);

    QTextBrowser* txtHelp = nullptr;
    QPushButton* btnOkay = nullptr;
};

}  // namespace zq
