#pragma once

// "View Texture...": one texture file at its natural size; a click anywhere
// closes it.

// Logic headers first: they use names Qt defines as macros.
#include <string>

#include "platform/platform.h"
#include "picture/cDIBSection.h"

#include <QDialog>

class QLabel;

namespace zq {

class frmViewTexture : public QDialog {
    Q_OBJECT
public:
    // Shows `textureViewPath` (a name relative to `appFolder`), loaded into
    // the shared image `image`.
    frmViewTexture(const std::string& appFolder, const std::string& textureViewPath, cDIBSection& image,
                   Platform& platform, QWidget* owner);

    QLabel* pbView = nullptr;
    QLabel* Label1 = nullptr;
    // Under the label when the picture does not load: which file, and why.
    QLabel* lblReason = nullptr;
    // What the picture loader answered (0 on success, a negative code otherwise).
    int LoadResult = 0;

public slots:
    void Form_Load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowReason();

    std::string name_;  // as stored
    std::string path_;  // resolved in the application folder; empty when it leads out
    cDIBSection& image_;
    Platform& platform_;
};

}  // namespace zq
