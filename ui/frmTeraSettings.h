#pragma once

// "Terrain Settings...": the terrain's structure, ground and detail
// textures and water, shown modeless beside the main window. It reads the
// terrain when it opens and when OK is pressed, and applies what its
// controls show at that moment.

// Logic headers first: they use names Qt defines as macros.
#include <QDialog>
#include <functional>
#include <string>

#include "generators/TerrainSettings.h"
#include "platform/platform.h"
#include "picture/cDIBSection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zq {

// The pieces of the editor the settings dialog reads and changes.
struct TeraSettingsTarget {
    Terrain& terrain;
    DocumentState& doc;
    UndoHistory& history;
    TerrainMesh& mesh;
    TerrainSettingsShared& shared;  // editor-wide: CustomCountsChanged, TextureViewPath
    Platform& platform;
    cDIBSection& image;  // the shared image the texture viewer loads into
    // After OK applied the settings: ResetCamera when a new flat grid was
    // made (`cleared`), then LoadTerrainTextures and RefreshUI.
    std::function<void(bool cleared)> afterApply;
    DocumentObserver* observer = nullptr;  // told of the change by the document door
};

class frmTeraSettings : public QDialog {
    Q_OBJECT
public:
    frmTeraSettings(TeraSettingsTarget target, QWidget* owner);

    // How the main window opens it: a fresh dialog each time, shown modeless
    // and discarded when it closes.
    static frmTeraSettings* Open(TeraSettingsTarget target, QWidget* owner);

    QRadioButton* optTeraStruct[4] = {};
    QPushButton* btnCustomEdit = nullptr;
    QPushButton* btnLand[9] = {};
    QLineEdit* txtGround = nullptr;
    QLineEdit* txtDetail = nullptr;
    QPushButton* btnGround[3] = {};
    QPushButton* btnDetail[3] = {};
    QScrollBar* hsGround = nullptr;
    QScrollBar* hsDetail = nullptr;
    QLabel* lblGround = nullptr;
    QLabel* lblDetail = nullptr;
    QCheckBox* chkWater = nullptr;
    QPushButton* btnSea[9] = {};
    QLineEdit* txtWater = nullptr;
    QLabel* lblWaterInfo[3] = {};
    QPushButton* btnWater[3] = {};
    QScrollBar* hsWater = nullptr;
    QScrollBar* hsReflection = nullptr;
    QLabel* lblWater = nullptr;
    QLabel* lblReflection = nullptr;
    QPushButton* btnMain[3] = {};

    bool SettingsLoaded = false;
    // The counts last accepted in the custom dialog, as text; empty until then.
    std::string CustomPointsX;
    std::string CustomPointsZ;

    // What the controls show, as the logic takes it.
    TerrainSettingsValues Values() const;

public slots:
    void Form_Load();
    void optTeraStruct_Click(int index);
    void btnCustomEdit_Click();
    void btnLand_Click(int index);
    void btnSea_Click(int index);
    void btnGround_Click(int index);
    void btnDetail_Click(int index);
    void btnWater_Click(int index);
    void hsGround_Change();
    void hsDetail_Change();
    void hsWater_Change();
    void hsReflection_Change();
    void txtGround_Change();
    void txtDetail_Change();
    void txtWater_Change();
    void chkWater_Click();
    void btnMain_Click(int index);
    bool ApplyTerrainSettings();

private:
    void TextureButton(QLineEdit* box, int index);
    void ShowValidity(QLineEdit* box, QPushButton* view, bool groupEnabled);
    void SetWaterControlsEnabled(bool enabled);

    TeraSettingsTarget target_;
};

}  // namespace zq
