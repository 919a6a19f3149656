#pragma once

// A main window over an editor whose platform answers from a script. The
// window has no GL view, so it builds on any Qt platform.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "FakePlatform.h"
#include "editing/EditFixture.h"
#include "workflow/Editor.h"
#include "shell/frmMain.h"

namespace zq::test {

struct MainWindowFixture {
    fixture::FakePlatform platform;
    Editor editor{platform};
    std::unique_ptr<frmMain> window = std::make_unique<frmMain>(editor, false);

    MainWindowFixture() { StartHistory(editor.history, false); }

    // A 100 x 100 terrain of spacing 10 (world 0 is point 51.2 -> 51).
    void GiveTerrain(float fill = 20.0f, bool water = false) {
        editor.scene.terrain = MakeTerrain(100, 100, fill, water);
        editor.scene.terrain.SpacingX = editor.scene.terrain.SpacingZ = 10.0f;
        BuildTerrainMesh(editor.scene.terrain, editor.mesh);
        editor.scene.doc.TerrainPresent = true;
        window->RefreshUI();
    }
    void GiveTrack(const std::string& path = "C:\\Tracks\\MyRide.ZYTRACK") {
        editor.scene.doc.TrackLoaded = true;
        editor.scene.doc.TrackPath = path;
        window->RefreshUI();
    }
};

// Runs `answer` on the first modal widget that opens (polled, since boxes
// may open some time after the call that shows them), while `open` runs.
inline void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& answer) {
    QTimer poll;
    poll.setInterval(10);
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || done) return;
        done = true;
        answer(modal);
    });
    poll.start();
    open();
    poll.stop();
}

}  // namespace zq::test
