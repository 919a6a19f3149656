#pragma once

// The manual in a window of the editor's own, for when the system has no
// browser to open it in: modeless, owned by the main window. "Open in
// Browser" tries the system's browser again and says so when none opens.

#include <QDialog>
#include <string>

#include "platform/platform.h"

class QLabel;
class QPushButton;
class QTextBrowser;

namespace zq {

class frmHelp : public QDialog {
    Q_OBJECT
public:
    frmHelp(const std::string& page, Platform& platform, QWidget* owner);

    QTextBrowser* txtHelp = nullptr;
    QLabel* lblBrowser = nullptr;  // why the browser did not open, when it did not
    QPushButton* btnBrowser = nullptr;
    QPushButton* btnOkay = nullptr;

public slots:
    void btnBrowser_Click();

private:
    std::string page_;
    Platform& platform_;
};

}  // namespace zq
