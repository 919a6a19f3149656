#pragma once

// "Quarrex Options...": the ask settings, the drawing colours, lighting and
// water translucency, the remember flags and how often a recovery copy is
// written. OK stores them, saves the
// settings file and switches the lighting; Cancel changes nothing.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "picture/EditorColors.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QStackedLayout;

namespace zq {

struct Editor;

class frmOptions : public QDialog {
    Q_OBJECT
public:
    // `applyLighting(NoLights)` switches the 3D view's lighting (with its
    // context current); the settings are saved to `settingsPath`.
    frmOptions(Editor& editor, std::string settingsPath, std::function<void(bool)> applyLighting,
               QWidget* owner = nullptr);

    std::array<QLabel*, 3> lblMenu{};
    std::array<QFrame*, 3> fmeTab{};
    std::array<QRadioButton*, 3> optAskLoadTrackTerrain{};
    std::array<QRadioButton*, 3> OptAskLoadNoTerrain{};
    std::array<QRadioButton*, 3> optAskImport{};
    std::array<QLabel*, kUserColorCount> lblColors{};
    std::array<QLabel*, kUserColorCount> lblClrName{};
    // The track-clearance overlay's colours: too close below the track, tunnel.
    std::array<QLabel*, 2> lblOverlayColors{};
    QCheckBox* chkNoLights = nullptr;
    QCheckBox* chkUseWaterTrans = nullptr;
    QScrollBar* hsWaterTrans = nullptr;
    QLabel* lblWaterTrans = nullptr;
    QCheckBox* chkSaveTools = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QCheckBox* chkSaveRecent = nullptr;
    QLabel* lblRecoverySeconds = nullptr;
    QSpinBox* txtRecoverySeconds = nullptr;  // seconds, 0 = no recovery copies
    QLabel* lblUndoMemoryMB = nullptr;
    QSpinBox* txtUndoMemoryMB = nullptr;  // the undo history's memory budget
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

    int SelectedTab() const { return selectedTab_; }
    // The colour swatch i shows, 0xRRGGBB.
    int32_t SwatchColour(std::size_t i) const { return swatch_[i]; }
    int32_t OverlaySwatchColour(std::size_t i) const { return overlaySwatch_[i]; }

public slots:
    void lblMenu_Click(int index);
    void lblColors_Click(int index);
    void lblOverlayColors_Click(int index);
    void hsWaterTrans_Change(int value);
    void chkUseWaterTrans_Click();
    void btnOkay_Click();
    void btnCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildWarningsTab();
    QWidget* BuildColorsTab();
    QWidget* BuildMiscellaneousTab();
    void ShowSettings();
    void PaintSwatch(std::size_t i);

    Editor& editor_;
    std::string settingsPath_;
    std::function<void(bool)> applyLighting_;
    std::array<int32_t, kUserColorCount> swatch_{};
    std::array<int32_t, kUserColorCount> shownAtOpen_{};
    std::array<int32_t, 2> overlaySwatch_{};
    std::array<int32_t, 2> overlayAtOpen_{};
    void PaintOverlaySwatch(std::size_t i);
    QStackedLayout* pages_ = nullptr;
    int selectedTab_ = 0;
};

// The 8-bit swatch colour (0xRRGGBB) of a stored colour, each component the
// nearest whole number to 255 x it, kept within 0..255.
int32_t SwatchFromColor(const EditorColor& color);

// A swatch colour back as stored components: 8-bit / 255 to the nearest
// multiple of 0.00001.
EditorColor ColorFromSwatch(int32_t swatch);

}  // namespace zq
