// The main window's action table and everything built from it: the menu bar,
// the toolbar strip with its option buttons, and RefreshUI.
#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "shell/FlowLayout.h"
#include "shell/QtKeys.h"
#include "shell/ToolbarIcons.h"
#include "shell/RideCamera.h"
#include "shell/frmMain.h"

namespace zq {

namespace {

// Width and height, in pixels, of the icon area on each button that ActionButton makes. Qt treats
// an icon size as a maximum, so a larger picture is scaled down to it while a smaller one is not
// blown up.
constexpr int kToolbarIconSide = 20;

// The strip's buttons (btnToolbar 0..14 in this order) by the names of the
// actions they click, in groups: files, history, clipboard, tools, ride,
// flatten.
const std::vector<std::vector<const char*>> kToolbarGroups = {
    {"mnuNew", "mnuOpen", "mnuSave"},
    {"mnuUndo", "mnuRedo"},
    {"mnuCopy", "mnuPaste"},
    {"mnuFlip", "mnuMirror", "mnuInvert", "mnuFlattenToGround", "mnuFlattenToWater", "mnuFilter"},
    {"actRideTrack"},
    {"mnuFlatten"},
};

// Captions of the seven size items by index, used again in their tips ("Effect Area: Tiny"). The
// order has to agree with what SculptSizeIndex returns, because the check mark of item i is set
// when that index equals i.
const char* const kSizeNames[7] = {"Tiny", "Small", "Medium", "Large", "Huge", "Gigantic", "Custom"};
// The order must match the flag list in ViewOption below: the View menu uses one index for both
// the caption and the flag. Index 6, for example, gives "Water" here and ViewWater there. Moving
// one without the other would make an item switch something else than its caption says.
const char* const kViewNames[8] = {"Terrain",    "SkyBox",   "Trees", "Track",
                                   "Guidelines", "Supports", "Water", "Textures"};

// Makes a plain widget with a tight horizontal layout, for one group of controls on the strip.
// Callers fill it through layout(), and BuildToolbar casts that layout back to QHBoxLayout, so the
// layout type must not change here alone. The frame belongs to its parent, and the layout to the
// frame.
QWidget* Frame(QWidget* parent, const char* name) {
    auto* f = new QWidget(parent);
    f->setObjectName(name);
    auto* l = new QHBoxLayout(f);
    l->setContentsMargins(1, 0, 1, 0);
    l->setSpacing(1);
    return f;
}

}  // namespace

// Hands out a reference into `s`, so the same call serves to read a flag and to set it, and the
// result is valid only as long as that Settings object. The index is not checked: it must lie in 0
// to 7.
bool& ViewOption(Settings& s, int index) {
    ViewOptions& v = s.view;
    // The list holds addresses inside the Settings passed in, so it is made anew at each call; a
    // static list would stay tied to the first object it was given.
    bool* const flags[8] = {&v.ViewTerrain,    &v.ViewSkybox,   &v.ViewTrees, &v.ViewTrack,
                            &v.ViewGuidelines, &v.ViewSupports, &v.ViewWater, &v.ViewTextures};
    return *flags[index];
}

// ------------------------------------------------------------ the table

// Every menu entry, toolbar button and one-shot key of the main window, in
// menu order. To add a command, declare its QAction* member and its handler
// in frmMain.h and add one row where it belongs in its menu, as Erode's:
//
//     {.parent = "mnuTools", .name = "mnuErode", .caption = "Erode...",
//      .run = [this] { mnuErode_Click(); }, .enabled = terrain, .action = &mnuErode},
//
// `.key` binds a one-shot key (shown after the caption and in the tip), a
// name in kToolbarGroups puts it on the strip with its picture (ToolbarIcon)
// and `.tip`, `.icon` gives an option button its picture, `.checked` makes it
// a check mark (with `.group`, a radio item), `.visible` and `.text` follow the
// editor at each RefreshUI. Menus are rows too (`.kind = ActionRow::Menu`), and
// separators (`.kind = ActionRow::Separator`). Nothing else needs writing:
// enabling, check marks and tool-tips come from the row.
std::vector<ActionRow> frmMain::ActionTable() {
    Editor& e = editor_;
    const DocumentState& doc = e.scene.doc;
    const auto terrain = [&doc] { return doc.TerrainPresent; };
    const auto track = [&doc] { return doc.TrackLoaded; };
    // A terrain without a track is saved as a terrain file.
    const auto document = [&doc] { return doc.TrackLoaded || doc.TerrainPresent; };
    const auto never = [] { return false; };
    const auto terrainAndTrack = [&doc] { return doc.TerrainPresent && doc.TrackLoaded; };
    const auto separator = [](const char* parent) { return ActionRow{.kind = ActionRow::Separator, .parent = parent}; };
    const auto menu = [](const char* parent, const char* caption, const char* name, QMenu** member) {
        return ActionRow{.kind = ActionRow::Menu, .parent = parent, .name = name, .caption = caption, .menu = member};
    };

    std::vector<ActionRow> rows = {
        menu(nullptr, "&File", "mnuFile", &mnuFile),
        {.parent = "mnuFile",
         .name = "mnuNew",
         .caption = "New",
         .tip = "New Terrain Structure",
         .run = [this] { mnuNew_Click(); },
         .action = &mnuNew},
        {.parent = "mnuFile",
         .name = "mnuOpen",
         .caption = "Open Track...",
         .tip = "Open Existing Track File",
         .run = [this] { mnuOpen_Click(); },
         .action = &mnuOpen},
        separator("mnuFile"),
        {.parent = "mnuFile",
         .name = "mnuSave",
         .caption = "Save Track",
         .key = KeyF2,
         .tip = "Save Current Track and Terrain",
         .run = [this] { mnuSave_Click(); },
         .enabled = document,
         .action = &mnuSave},
        {.parent = "mnuFile",
         .name = "mnuSaveAs",
         .caption = "Save Track As...",
         .key = KeyF12,
         .run = [this] { mnuSaveAs_Click(); },
         .enabled = document,
         .action = &mnuSaveAs},
        separator("mnuFile"),
        menu("mnuFile", "Import", "mnuImport", &mnuImport),
        {.parent = "mnuImport",
         .name = "mnuImportTerrain",
         .caption = "From Terrain File...",
         .run = [this] { mnuImportTerrain_Click(); },
         .action = &mnuImportTerrain},
        {.parent = "mnuImport",
         .name = "mnuImportTrack",
         .caption = "From Track File...",
         .run = [this] { mnuImportTrack_Click(); },
         .action = &mnuImportTrack},
        {.parent = "mnuImport",
         .name = "mnuImportBMP",
         .caption = "From Height Map BMP...",
         .run = [this] { mnuImportBMP_Click(); },
         .action = &mnuImportBMP},
        {.parent = "mnuImport",
         .name = "mnuImportPicture",
         .caption = "From Picture...",
         .run = [this] { mnuImportPicture_Click(); },
         .action = &mnuImportPicture},
        {.parent = "mnuImport",
         .name = "mnuImportTerragen",
         .caption = "From Terragen...",
         .run = [this] { mnuImportTerragen_Click(); },
         .action = &mnuImportTerragen},
        {.parent = "mnuImport",
         .name = "mnuImportHeights",
         .caption = "From Height Data...",
         .tip = "Import real-world heights: 16-bit PNG, raw grids, GeoTIFF and other GIS rasters",
         .run = [this] { mnuImportHeights_Click(); },
         .action = &mnuImportHeights},
        [&] {
            ActionRow exportMenu = menu("mnuFile", "Export", "mnuExport", &mnuExport);
            exportMenu.enabled = terrain;
            return exportMenu;
        }(),
        {.parent = "mnuExport",
         .name = "mnuExportTerrain",
         .caption = "To Terrain File...",
         .run = [this] { mnuExportTerrain_Click(); },
         .action = &mnuExportTerrain},
        {.parent = "mnuExport",
         .name = "mnuExportBMP",
         .caption = "To Height Map BMP...",
         .run = [this] { mnuExportBMP_Click(); },
         .action = &mnuExportBMP},
        {.parent = "mnuExport",
         .name = "mnuExportPicture",
         .caption = "To Picture...",
         .run = [this] { mnuExportPicture_Click(); },
         .action = &mnuExportPicture},
        {.parent = "mnuExport",
         .name = "mnuExportTerragen",
         .caption = "To Terragen...",
         .tip = "Terragen heights in metres, readable by GDAL",
         .run = [this] { mnuExportTerragen_Click(); },
         .action = &mnuExportTerragen},
        {.parent = "mnuExport",
         .name = "mnuExportHeights",
         .caption = "To Height Data...",
         .tip = "The heights without loss: 16-bit PNG, Float32 GeoTIFF or raw 16-bit",
         .run = [this] { mnuExportHeights_Click(); },
         .action = &mnuExportHeights},
        {.parent = "mnuExport",
         .name = "mnuExport3Dobj",
         .caption = "To 3D OBJect...",
         .run = [this] { mnuExport3Dobj_Click(); },
         .action = &mnuExport3Dobj},
        {.parent = "mnuExport",
         .name = "mnuExport3DobjTextured",
         .caption = "To Textured 3D OBJect...",
         .tip = "OBJ with a material and the ground texture beside it",
         .run = [this] { mnuExport3DobjTextured_Click(); },
         .action = &mnuExport3DobjTextured},
        {.parent = "mnuExport",
         .name = "mnuExportGltf",
         .caption = "To glTF Binary...",
         .tip = "glTF 2.0 (.glb): the textured terrain, and the rails of a loaded track",
         .run = [this] { mnuExportGltf_Click(); },
         .action = &mnuExportGltf},
        {.parent = "mnuExport",
         .name = "mnuExport3DSmax",
         .caption = "To 3DS Object...",
         .run = [this] { mnuExport3DSmax_Click(); },
         .action = &mnuExport3DSmax},
        separator("mnuFile"),
        menu("mnuFile", "Recent Files", "mnuRecentFiles", &mnuRecentFiles),
    };
    for (int i = 0; i < kRecentFileCount; ++i) {
        const RecentFile& recent = e.RecentFiles[static_cast<std::size_t>(i)];
        rows.push_back({.parent = "mnuRecentFiles",
                        .name = QString("mnuRecentFile%1").arg(i),
                        .run = [this, i] { mnuRecentFile_Click(i); },
                        .visible = [&recent] { return !recent.Name.empty(); },
                        .text = [&recent] { return QString::fromLocal8Bit(recent.Name.c_str()); },
                        .action = &mnuRecentFile[static_cast<std::size_t>(i)]});
    }
    rows.insert(rows.end(), {
                                separator("mnuRecentFiles"),
                                {.parent = "mnuRecentFiles",
                                 .name = "mnuClearRecentFiles",
                                 .caption = "Clear List",
                                 .run = [this] { mnuClearRecentFiles_Click(); },
                                 .action = &mnuClearRecentFiles},
                                separator("mnuFile"),
                                {.parent = "mnuFile",
                                 .name = "mnuExit",
                                 .caption = "Exit",
                                 .run = [this] { mnuExit_Click(); },
                                 .action = &mnuExit},

                                menu(nullptr, "&Edit", "mnuEdit", &mnuEdit),
                                {.parent = "mnuEdit",
                                 .name = "mnuUndo",
                                 .caption = "Undo",
                                 .key = KeyZ,
                                 .tip = "Undo Last Action",
                                 .run = [this] { mnuUndo_Click(); },
                                 .enabled = [&e] { return e.history.CanUndo; },
                                 .action = &mnuUndo},
                                {.parent = "mnuEdit",
                                 .name = "mnuRedo",
                                 .caption = "Redo",
                                 .key = KeyX,
                                 .tip = "Redo Last Undo",
                                 .run = [this] { mnuRedo_Click(); },
                                 .enabled = [&e] { return e.history.CanRedo; },
                                 .action = &mnuRedo},
                                {.parent = "mnuEdit",
                                 .name = "mnuHistory",
                                 .caption = "History...",
                                 .run = [this] { mnuHistory_Click(); },
                                 .action = &mnuHistory},
                                separator("mnuEdit"),
                                {.parent = "mnuEdit",
                                 .name = "mnuCopy",
                                 .caption = "Copy",
                                 .key = KeyC,
                                 .tip = "Copy Terrain Effect Area",
                                 .run = [this] { mnuCopy_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuCopy},
                                {.parent = "mnuEdit",
                                 .name = "mnuPaste",
                                 .caption = "Paste",
                                 .key = KeyV,
                                 .tip = "Paste Terrain Effect Area",
                                 .run = [this] { mnuPaste_Click(); },
                                 .enabled = [&e] { return e.clipboard.valid; },
                                 .action = &mnuPaste},

                                menu(nullptr, "&View", "mnuView", &mnuView),
                                {.parent = "mnuView",
                                 .name = "mnuViewAboveGround",
                                 .caption = "Keep Camera Above Ground",
                                 .run = [this] { mnuViewAboveGround_Click(); },
                                 .checked = [&e] { return e.settings.StayAbove; },
                                 .action = &mnuViewAboveGround},
                                {.parent = "mnuView",
                                 .name = "mnuClipTerrain",
                                 .caption = "Clip Terrain to ZY Scene Area",
                                 .run = [this] { mnuClipTerrain_Click(); },
                                 .checked = [&e] { return e.settings.view.ClipTerrain; },
                                 .action = &mnuClipTerrain},
                                separator("mnuView"),
                            });
    for (int i = 0; i < 8; ++i)
        rows.push_back({.parent = "mnuView",
                        .name = QString("mnuViewThis%1").arg(i),
                        .caption = kViewNames[i],
                        .run = [this, i] { mnuViewThis_Click(i); },
                        .checked = [&e, i] { return ViewOption(e.settings, i); },
                        // No sky is drawn.
                        .visible = i == 1 ? std::function<bool()>(never) : nullptr,
                        .action = &mnuViewThis[static_cast<std::size_t>(i)]});
    rows.push_back({.parent = "mnuView",
                    .name = "mnuViewClearance",
                    .caption = "Track Clearance",
                    .run = [this] { mnuViewClearance_Click(); },
                    .checked = [&e] { return e.settings.view.ViewClearance; },
                    .action = &mnuViewClearance});
    rows.push_back({.parent = "mnuView",
                    .name = "mnuExactTerrain",
                    .caption = "Exact Terrain",
                    .tip = "Draw Every Cell of the Terrain, Near or Far",
                    .run = [this] { mnuExactTerrain_Click(); },
                    .checked = [&e] { return e.settings.view.ExactTerrain; },
                    .action = &mnuExactTerrain});
    rows.push_back({.parent = "mnuView",
                    .name = "mnuRideCamera",
                    .caption = "Ride Camera",
                    .key = KeyP,
                    .tip = "Ride the Track at the Rider's Eye (P: Start or Pause, Escape: Stop)",
                    .run = [this] { mnuRideCamera_Click(); },
                    .enabled = track,
                    .checked = [this] { return rideCamera && rideCamera->Active(); },
                    .action = &mnuRideCamera});

    rows.push_back(menu(nullptr, "&Sculpt", "mnuSculpt", &mnuSculpt));
    const char* const tools[3] = {"Square Tool", "Pyramid Tool", "Curve Tool"};
    const char* const toolTips[3] = {"Sculpt Tool: Square", "Sculpt Tool: Pyramid", "Sculpt Tool: Curve"};
    for (int i = 0; i < 3; ++i)
        rows.push_back({.parent = "mnuSculpt",
                        .name = QString("mnuSculptTool%1").arg(i),
                        .caption = tools[i],
                        .tip = toolTips[i],
                        .icon = ToolIcon(i),
                        .run = [this, i] { mnuSculptTool_Click(i); },
                        .checked = [&e, i] { return std::clamp<int>(e.sculpt.SculptTool, 0, 2) == i; },
                        .group = "tool",
                        .action = &mnuSculptTool[static_cast<std::size_t>(i)]});
    rows.push_back({.kind = ActionRow::Separator, .parent = "mnuSculpt", .action = &mnuSculptToolSeparator});
    const char* const modes[2] = {"Relational", "Absolute"};
    const char* const modeTips[2] = {"Terraform Relative Heights", "Terraform Absolute Heights"};
    for (int i = 0; i < 2; ++i)
        rows.push_back({.parent = "mnuSculpt",
                        .name = QString("mnuSculptMode%1").arg(i),
                        .caption = modes[i],
                        .tip = modeTips[i],
                        .icon = MoveIcon(i),
                        .run = [this, i] { mnuSculptMode_Click(i); },
                        .checked = [&e, i] { return std::clamp<int>(e.sculpt.SculptMode, 0, 1) == i; },
                        .group = "mode",
                        .action = &mnuSculptMode[static_cast<std::size_t>(i)]});
    rows.push_back(separator("mnuSculpt"));
    for (int i = 0; i < 7; ++i)
        rows.push_back(
            {.parent = "mnuSculpt",
             .name = QString("mnuSculptSize%1").arg(i),
             .caption = kSizeNames[i],
             .key = i < 6 ? Key1 + i : 0,
             .tip = QString("Effect Area: %1").arg(kSizeNames[i]),
             .icon = SizeIcon(i),
             .run = [this, i] { mnuSculptSize_Click(i); },
             .checked = [&e,
                         i] { return std::clamp<int>(SculptSizeIndex(e.sculpt.SculptSize), 0, kCustomSizeIndex) == i; },
             .group = "size",
             .action = &mnuSculptSize[static_cast<std::size_t>(i)]});
    AddBrushRows(rows);

    rows.insert(rows.end(), {
                                menu(nullptr, "&Tools", "mnuTools", &mnuTools),
                                {.parent = "mnuTools",
                                 .name = "mnuFlip",
                                 .caption = "Flip",
                                 .key = KeyF,
                                 .tip = "Flip North to South",
                                 .run = [this] { mnuFlip_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuFlip},
                                {.parent = "mnuTools",
                                 .name = "mnuMirror",
                                 .caption = "Mirror",
                                 .key = KeyM,
                                 .tip = "Mirror West to East",
                                 .run = [this] { mnuMirror_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuMirror},
                                {.parent = "mnuTools",
                                 .name = "mnuInvert",
                                 .caption = "Invert",
                                 .key = KeyI,
                                 .tip = "Invert",
                                 .run = [this] { mnuInvert_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuInvert},
                                separator("mnuTools"),
                                {.parent = "mnuTools",
                                 .name = "mnuFlattenToGround",
                                 .caption = "Flatten to Ground",
                                 .tip = "Flatten to Ground Level",
                                 .run = [this] { mnuFlattenToGround_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuFlattenToGround},
                                {.parent = "mnuTools",
                                 .name = "mnuFlattenToWater",
                                 .caption = "Flatten to Water",
                                 .tip = "Flatten to Water Level",
                                 .run = [this] { mnuFlattenToWater_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuFlattenToWater},
                                {.parent = "mnuTools",
                                 .name = "mnuFlatten",
                                 .caption = "Flatten",
                                 .tip = "Flatten Terrain",
                                 .run = [this] { mnuFlatten_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuFlatten},
                                separator("mnuTools"),
                                {.parent = "mnuTools",
                                 .name = "mnuAdjustHeight",
                                 .caption = "Adjust Height...",
                                 .run = [this] { mnuAdjustHeight_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuAdjustHeight},
                                separator("mnuTools"),
                                {.parent = "mnuTools",
                                 .name = "mnuFilter",
                                 .caption = "Filter...",
                                 .tip = "Apply Filter to Terrain",
                                 .run = [this] { mnuFilter_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuFilter},
                                {.parent = "mnuTools",
                                 .name = "mnuErode",
                                 .caption = "Erode...",
                                 .run = [this] { mnuErode_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuErode},

                                menu(nullptr, "Te&rrain", "mnuTerrain", &mnuTerrain),
                                {.parent = "mnuTerrain",
                                 .name = "mnuTeraSettings",
                                 .caption = "Settings...",
                                 .run = [this] { mnuTeraSettings_Click(); },
                                 .action = &mnuTeraSettings},
                                separator("mnuTerrain"),
                                {.parent = "mnuTerrain",
                                 .name = "mnuAutoGenerate",
                                 .caption = "Auto-Generate...",
                                 .run = [this] { mnuAutoGenerate_Click(); },
                                 .action = &mnuAutoGenerate},
                                {.parent = "mnuTerrain",
                                 .name = "mnuPlaceTrees",
                                 .caption = "Place Trees...",
                                 .run = [this] { mnuPlaceTrees_Click(); },
                                 .enabled = track,
                                 .action = &mnuPlaceTrees},
                                {.parent = "mnuTerrain",
                                 .name = "mnuCustomTexture",
                                 .caption = "Create Custom Texture...",
                                 .run = [this] { mnuCustomTexture_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuCustomTexture},
                                separator("mnuTerrain"),
                                {.parent = "mnuTerrain",
                                 .name = "mnuFitTerrain",
                                 .caption = "Fit Terrain to Track...",
                                 .run = [this] { mnuFitTerrain_Click(); },
                                 .enabled = terrainAndTrack,
                                 .action = &mnuFitTerrain},
                                {.parent = "mnuTerrain",
                                 .name = "mnuTrackProfile",
                                 .caption = "Track Profile...",
                                 .run = [this] { mnuTrackProfile_Click(); },
                                 .enabled = terrainAndTrack,
                                 .action = &mnuTrackProfile},
                                separator("mnuTerrain"),
                                {.parent = "mnuTerrain",
                                 .name = "mnuReset",
                                 .caption = "Reset...",
                                 .run = [this] { mnuReset_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuReset},
                                separator("mnuTerrain"),
                                {.parent = "mnuTerrain",
                                 .name = "mnuDelete",
                                 .caption = "Delete Terrain...",
                                 .run = [this] { mnuDelete_Click(); },
                                 .enabled = terrain,
                                 .action = &mnuDelete},
                                {.parent = "mnuTerrain",
                                 .name = "mnuDeleteTrackData",
                                 .caption = "Delete Track Data...",
                                 .run = [this] { mnuDeleteTrackData_Click(); },
                                 .enabled = track,
                                 .action = &mnuDeleteTrackData},

                                menu(nullptr, "&Options", "mnuOptions", &mnuOptions),
                                {.parent = "mnuOptions",
                                 .name = "mnuSetOptions",
                                 .caption = "Options...",
                                 .run = [this] { mnuSetOptions_Click(); },
                                 .action = &mnuSetOptions},

                                menu(nullptr, "Help", "mnuHelp", &mnuHelp),
                                {.parent = "mnuHelp",
                                 .name = "mnuHelpIndex",
                                 .caption = "Index...",
                                 .run = [this] { mnuHelpIndex_Click(); },
                                 .action = &mnuHelpIndex},
                                separator("mnuHelp"),
                                {.parent = "mnuHelp",
                                 .name = "mnuHelpShortcuts",
                                 .caption = "Keyboard Shortcuts...",
                                 .run = [this] { mnuHelpShortcuts_Click(); },
                                 .action = &mnuHelpShortcuts},
                                separator("mnuHelp"),
                                {.parent = "mnuHelp",
                                 .name = "mnuHelpAbout",
                                 .caption = "About ZyntraQuarrex...",
                                 .run = [this] { mnuHelpAbout_Click(); },
                                 .action = &mnuHelpAbout},

                                // In no menu: the toolbar's ride button and the mode buttons.
                                {.name = "actRideTrack",
                                 .caption = "Ride Track",
                                 .key = KeyF5,
                                 .tip = "Ride Track in Simulator",
                                 .run = [this] { RideTrack(); },
                                 .enabled = track,
                                 .action = &actRideTrack},
                            });
    const char* const modeNames[3] = {"Camera Move Mode", "Terrain Edit Mode", "Track Move Mode"};
    const std::function<bool()> modeEnabled[3] = {nullptr, terrain, track};
    for (int i = 0; i < 3; ++i)
        rows.push_back({.name = QString("actMode%1").arg(i),
                        .caption = modeNames[i],
                        .tip = modeNames[i],
                        .icon = ModeIcon(i),
                        .run = [this, i] { optMode_Click(i); },
                        .enabled = modeEnabled[i],
                        .checked = [&e, i] { return std::clamp<int>(e.EditMode, 0, 2) == i; },
                        .group = "editMode",
                        .action = &actMode[static_cast<std::size_t>(i)]});
    return rows;
}

// ------------------------------------------------------------ building

void frmMain::BuildActions() {
    actions_ = ActionTable();
    std::map<QString, QMenu*> menus;
    std::map<QString, QActionGroup*> groups;
    for (ActionRow& row : actions_) {
        QMenu* parent = row.parent ? menus.at(row.parent) : nullptr;
        switch (row.kind) {
            case ActionRow::Menu: {
                QMenu* m = parent ? parent->addMenu(row.caption) : menuBar()->addMenu(row.caption);
                m->setObjectName(row.name);
                m->menuAction()->setObjectName(row.name);
                // A key held when a menu opens would never see its release.
                connect(m, &QMenu::aboutToShow, this, &frmMain::ForgetHeldKeys);
                menus[row.name] = m;
                if (row.menu) *row.menu = m;
                row.built = m->menuAction();
                break;
            }
            case ActionRow::Separator:
                row.built = parent->addSeparator();
                break;
            case ActionRow::Item: {
                auto* a = new QAction(this);
                a->setObjectName(row.name);
                // The key is shown after a tab and bound by the key handler
                // alone, so nothing acts twice.
                const QString key = row.key ? QString::fromStdString(KeyName(row.key)) : QString();
                a->setText(key.isEmpty() ? row.caption : row.caption + "\t" + key);
                if (!row.tip.isEmpty()) a->setToolTip(key.isEmpty() ? row.tip : row.tip + " (" + key + ")");
                if (row.icon.isNull()) row.icon = ToolbarIcon(row.name);
                if (!row.icon.isNull()) a->setIcon(row.icon);
                a->setIconVisibleInMenu(false);
                if (row.checked) a->setCheckable(true);
                if (row.group) {
                    QActionGroup*& g = groups[row.group];
                    if (!g) g = new QActionGroup(this);
                    g->addAction(a);
                }
                if (row.run) connect(a, &QAction::triggered, this, row.run);
                if (parent) parent->addAction(a);
                row.built = a;
                break;
            }
        }
        if (row.action) *row.action = row.built;
        if (row.visible) row.built->setVisible(row.visible());
    }
    // The check marks at start; the first RefreshUI shows the settings.
    for (const ActionRow& row : actions_)
        if (row.checked) row.built->setChecked(row.checked());
}

// Makes a strip button that is another face of an existing action. As its default action, it
// supplies the icon, tip, enabled state and check mark, and a click triggers it, so the button and
// the menu item cannot disagree and RefreshUI has to update only the action. The action must be
// built already, as it is used without a null test.
QToolButton* frmMain::ActionButton(QWidget* parent, const QString& name, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setObjectName(name);
    b->setIconSize(QSize(kToolbarIconSide, kToolbarIconSide));
    b->setAutoRaise(!action->isCheckable());  // a chosen option looks pressed
    // The button does not take the focus itself; the press hands it to the view, which happens
    // before the release that triggers the action. pbOpenGL is read at the time of the press, so
    // the view may be created after the strip, but it must exist before the first click.
    b->setFocusPolicy(Qt::NoFocus);
    // Each click first gives the focus to the 3D view.
    connect(b, &QToolButton::pressed, this, [this] { pbOpenGL->setFocus(); });
    return b;
}

void frmMain::BuildToolbar() {
    fmeToolbar = new QWidget(centralWidget());
    fmeToolbar->setObjectName("fmeToolbar");
    // Groups of controls in a row that wraps in a narrow window, so nothing
    // ever overlaps or falls off the edge.
    auto* row = new FlowLayout(fmeToolbar, 5);
    row->setContentsMargins(2, 2, 2, 2);

    // The buttons in the design's index order, each for the action it
    // clicks.
    std::size_t next = 0;
    for (const std::vector<const char*>& names : kToolbarGroups) {
        QWidget* group = Frame(fmeToolbar, "");
        for (const char* name : names) {
            const auto at = std::find_if(actions_.begin(), actions_.end(),
                                         [name](const ActionRow& r) { return r.name == QLatin1String(name); });
            if (at == actions_.end() || next >= btnToolbar.size()) continue;  // the toolbar test names it
            QToolButton* b = ActionButton(group, QString("btnToolbar%1").arg(next), at->built);
            btnToolbar[next++] = b;
            group->layout()->addWidget(b);
        }
        row->addWidget(group);
    }

    auto options = [&](const char* frameName, const char* prefix, auto& buttons, auto& actions) {
        QWidget* frame = Frame(fmeToolbar, frameName);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = ActionButton(frame, QString("%1%2").arg(prefix).arg(i), actions[i]);
            frame->layout()->addWidget(buttons[i]);
        }
        row->addWidget(frame);
        return frame;
    };
    options("Frame4", "optMode", optMode, actMode);
    options("Frame2", "optMove", optMove, mnuSculptMode);
    options("Frame5", "optTool", optTool, mnuSculptTool);
    QWidget* frame3 = options("Frame3", "optSize", optSize, mnuSculptSize);
    hsSculptSize = new QScrollBar(Qt::Horizontal, frame3);
    hsSculptSize->setObjectName("hsSculptSize");
    hsSculptSize->setRange(0, kMaxSculptSize);
    hsSculptSize->setSingleStep(1);
    hsSculptSize->setPageStep(1);
    hsSculptSize->setValue(1);
    hsSculptSize->setFixedWidth(64);
    hsSculptSize->setFocusPolicy(Qt::NoFocus);
    connect(hsSculptSize, &QScrollBar::valueChanged, this, &frmMain::hsSculptSize_Change);
    frame3->layout()->addWidget(hsSculptSize);
    lblSculptSize = new QLabel("1", frame3);
    lblSculptSize->setObjectName("lblSculptSize");
    lblSculptSize->setMinimumWidth(lblSculptSize->fontMetrics().horizontalAdvance("00") + 6);
    frame3->layout()->addWidget(lblSculptSize);
    BuildBrushBar(row);

    // The compass and the position read-out, kept together.
    QWidget* position = Frame(fmeToolbar, "");
    auto* positionRow = static_cast<QHBoxLayout*>(position->layout());
    auto* compassGrid = new QVBoxLayout;
    compassGrid->setSpacing(0);
    auto* north = new QLabel("N", position);
    north->setAlignment(Qt::AlignCenter);
    auto* south = new QLabel("S", position);
    south->setAlignment(Qt::AlignCenter);
    auto* middle = new QHBoxLayout;
    pbCompass = new CompassBox(editor_.camera.CameraYaw, position);
    middle->addWidget(new QLabel("W", position));
    middle->addWidget(pbCompass);
    middle->addWidget(new QLabel("E", position));
    compassGrid->addWidget(north);
    compassGrid->addLayout(middle);
    compassGrid->addWidget(south);
    positionRow->addLayout(compassGrid);
    positionRow->addSpacing(6);

    auto* readout = new QGridLayout;
    readout->setVerticalSpacing(0);
    auto readoutLine = [&](int line, const char* caption, std::array<QLabel*, 3>& labels, const char* name) {
        readout->addWidget(new QLabel(caption, position), line, 0);
        const char* const axes[3] = {"X:", "Y:", "Z:"};
        for (int i = 0; i < 3; ++i) {
            readout->addWidget(new QLabel(axes[i], position), line, 1 + 2 * i, Qt::AlignRight);
            auto* l = new QLabel("-000.00", position);
            l->setObjectName(QString("%1%2").arg(name).arg(i));
            // Room for the widest value, so a read-out never pushes another.
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance("-0000.00"));
            readout->addWidget(l, line, 2 + 2 * i);
            labels[static_cast<std::size_t>(i)] = l;
        }
    };
    readoutLine(0, "Camera:", lblCameraPos, "lblCameraPos");
    readoutLine(1, "Cursor:", lblCursorPos, "lblCursorPos");
    positionRow->addLayout(readout);
    row->addWidget(position);
}

// ------------------------------------------------------------ RefreshUI

namespace {

// Undo and Redo say which step they take: "Undo Erode" in the menu, the
// button's tip and the status bar; the design's words while there is none.
void NameHistoryAction(QAction* a, const char* verb, const std::string& step, const char* plainTip, int32_t key) {
    if (!a) return;
    const QString keyName = QString::fromStdString(KeyName(key));
    const QString caption = step.empty() ? QString(verb) : QString(verb) + " " + QString::fromStdString(step);
    const QString tip = step.empty() ? QString(plainTip) : caption;
    a->setText(caption + "\t" + keyName);
    a->setToolTip(tip + " (" + keyName + ")");
    a->setStatusTip(tip);
}

}  // namespace

void frmMain::RefreshUI() {
    Editor& e = editor_;
    const DocumentState& doc = e.scene.doc;

    // A mode whose document went away falls back to Camera Move Mode.
    if ((e.EditMode == TrackMoveMode && !doc.TrackLoaded) || (e.EditMode == TerrainEditMode && !doc.TerrainPresent))
        e.EditMode = CameraMoveMode;

    for (const ActionRow& row : actions_) {
        QAction* a = row.built;
        if (row.enabled) a->setEnabled(row.enabled());
        if (row.checked) a->setChecked(row.checked());
        if (row.visible) a->setVisible(row.visible());
        if (row.text) a->setText(row.text());
    }

    NameHistoryAction(mnuUndo, "Undo", UndoName(e.history), "Undo Last Action", KeyZ);
    NameHistoryAction(mnuRedo, "Redo", RedoName(e.history), "Redo Last Undo", KeyX);
    RefreshHistory();

    {
        // The slider shows the radius; its change handler is for the user's moves.
        const QSignalBlocker quiet(hsSculptSize);
        hsSculptSize->setValue(e.sculpt.SculptSize);
    }
    lblSculptSize->setText(QString::number(e.sculpt.SculptSize));
    RefreshBrushBar();

    // "[*]" shows as "*" while the document has unsaved changes.
    setWindowTitle(QString::fromLocal8Bit(MainWindowTitle(doc).c_str()) + "[*]");
    // With neither track nor terrain there is nothing a save could keep.
    setWindowModified(doc.TerrainModified && (doc.TrackLoaded || doc.TerrainPresent));
}

}  // namespace zq
