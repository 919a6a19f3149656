#pragma once

// Shared pieces of the document and settings tests: a main window that
// records what the workflow asks of it and answers the ask dialogs from a
// script, a limit on file size that makes any write fail like a full disk
// (it works for root too, unlike a read-only folder), and small terrains.

#include <deque>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TerrainBuilder.h"
#include "scene/SceneModel.h"
#include "workflow/Documents.h"

namespace zq::test {

class RecordingWindow final : public DocumentWindow {
public:
    struct Answer {
        int16_t button = 0;
        bool dontAskAgain = false;
    };
    std::deque<Answer> answers;  // unscripted asks answer with the second button
    std::vector<AskKind> asked;
    std::vector<std::string> calls;

    int16_t Ask(AskKind kind, AskChoices& setting) override {
        asked.push_back(kind);
        Answer a{1, false};
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        if (a.dontAskAgain) setting = static_cast<AskChoices>(a.button + 1);
        return a.button;
    }
    void OpenTerrainSettings() override { calls.push_back("OpenTerrainSettings"); }
    void LoadTerrainTextures() override { calls.push_back("LoadTerrainTextures"); }
    void RenderScene() override { calls.push_back("RenderScene"); }
    void ResetCamera() override { calls.push_back("ResetCamera"); }
    void RefreshUI() override { calls.push_back("RefreshUI"); }
    // The door's word of a change, with what changed.
    std::vector<uint32_t> changes;
    void DocumentChanged(uint32_t what) override {
        calls.push_back("DocumentChanged");
        changes.push_back(what);
    }

    bool Called(const std::string& name) const {
        for (const std::string& c : calls)
            if (c == name) return true;
        return false;
    }
};

inline Terrain FilledTerrain(int32_t cols, int32_t rows, float height) {
    Terrain t = BuildTerrain(cols, rows, 4.0f, 4.0f, height);
    t.GroundTexture = "teratextures\\GrassTerrain.jpg";
    t.GroundRepeats = 8.0f;
    return t;
}

}  // namespace zq::test
