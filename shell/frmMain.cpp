#include "shell/frmMain.h"

namespace zq {

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle("ZyntraQuarrex");
    resize(1024, 768);
}

}  // namespace zq
