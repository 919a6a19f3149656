#pragma once

#include <QMainWindow>

namespace zq {

// The editor's main window.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
};

}  // namespace zq
