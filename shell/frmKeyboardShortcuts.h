#pragma once

#include <QDialog>

class QPushButton;

namespace zq {

// "Keyboard Shortcuts...": the keys in three groups, modeless.
class frmKeyboardShortcuts : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyboardShortcuts(QWidget* owner);

    QPushButton* btnOkay = nullptr;

public slots:
    void btnOkay_Click();
};

}  // namespace zq
