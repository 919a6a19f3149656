#include "document/History.h"

#include <algorithm>
#include <utility>

namespace zq {
namespace {

// A tile's place in the grid's storage.
struct TileRect {
    std::size_t Col = 0, Row = 0, Width = 0, Height = 0;
};

std::size_t TilesAcross(std::size_t cols) { return (cols + kHistoryTileSide - 1) / kHistoryTileSide; }

TileRect TileAt(std::size_t cols, std::size_t rows, int32_t key) {
    const std::size_t across = TilesAcross(cols);
    TileRect t;
    t.Col = (static_cast<std::size_t>(key) % across) * kHistoryTileSide;
    t.Row = (static_cast<std::size_t>(key) / across) * kHistoryTileSide;
    t.Width = std::min<std::size_t>(kHistoryTileSide, cols - t.Col);
    t.Height = std::min<std::size_t>(kHistoryTileSide, rows - t.Row);
    return t;
}

constexpr std::size_t kTileOverhead = 64;  // the map node and the vector beside the heights

std::size_t TextBytes(const Terrain& t) {
    return t.GroundTexture.size() + t.DetailTexture.size() + t.WaterTexture.size();
}

std::size_t TerrainBytes(const Terrain& t) {
    return sizeof(Terrain) + TextBytes(t) + t.Heights.StorageCols() * t.Heights.StorageRows() * sizeof(float);
}

std::size_t StepBytes(const HistoryStep& s) {
    std::size_t bytes = sizeof(HistoryStep) + s.Name.size();
    for (const auto& [key, heights] : s.Tiles) bytes += kTileOverhead + heights.size() * sizeof(float);
    if (s.WholeTerrain) bytes += TerrainBytes(*s.WholeTerrain);
    if (s.Fields) bytes += sizeof(Terrain) + TextBytes(*s.Fields);
    if (s.Trees) bytes += s.Trees->size() * sizeof(Tree);
    if (s.Track)
        bytes += s.Track->Vertices.size() * sizeof(BezierVertex) + s.Track->Foundations.size() * sizeof(Foundation) +
                 s.Track->FreeNodes.size() * sizeof(FreeNode);
    if (s.Flags) bytes += sizeof(DocumentFlags) + s.Flags->TerrainPath.size();
    return bytes;
}

// Recounts one step after it changed.
void Recount(UndoHistory& history, HistoryStep& step) {
    const std::size_t now = StepBytes(step);
    history.Bytes = history.Bytes - step.Bytes + now;
    step.Bytes = now;
}

void UpdateFlags(UndoHistory& history) {
    history.CanUndo = !history.undo.empty();
    history.CanRedo = !history.redo.empty();
}

// Drops the oldest steps while over the budget, keeping twenty; the open
// step (the newest) is never dropped from under its stroke.
void KeepToBudget(UndoHistory& history) {
    while (history.Bytes > history.BudgetBytes &&
           history.undo.size() + history.redo.size() > static_cast<std::size_t>(kHistoryKeptSteps)) {
        const bool onlyOpen = history.Open && history.undo.size() == 1;
        if (!history.undo.empty() && !onlyOpen) {
            history.Bytes -= history.undo.front().Bytes;
            history.undo.erase(history.undo.begin());
            history.Saved = history.Saved > 0 ? history.Saved - 1 : -1;
        } else if (!history.redo.empty()) {
            if (history.Saved == history.StateCount() - 1) history.Saved = -1;
            history.Bytes -= history.redo.front().Bytes;
            history.redo.erase(history.redo.begin());
        } else {
            break;
        }
    }
    UpdateFlags(history);
}

// The steps that record what is about to change: the newest undo step and,
// while there is one, the newest redo step (which then holds its state
// against the new current state; see the header).
template <typename Record>
void ForRecorders(UndoHistory& history, Record record) {
    if (history.undo.empty()) return;
    record(history.undo.back());
    Recount(history, history.undo.back());
    if (!history.redo.empty()) {
        record(history.redo.back());
        Recount(history, history.redo.back());
    }
    KeepToBudget(history);
}

void CopyTileOut(const Terrain& terrain, const TileRect& t, std::vector<float>& out) {
    out.resize(t.Width * t.Height);
    for (std::size_t r = 0; r < t.Height; ++r) {
        const float* row = terrain.Heights.Row(t.Row + r) + t.Col;
        std::copy(row, row + t.Width, out.data() + r * t.Width);
    }
}

// The terrain of the state a step holds, whole: the current terrain with the
// step's fields and tiles written over it.
Terrain Materialize(const HistoryStep& step, const Terrain& current) {
    Terrain t = current;
    if (step.Fields) CopyTerrainFields(*step.Fields, t);
    if (step.GridCols == t.Heights.StorageCols() && step.GridRows == t.Heights.StorageRows()) {
        for (const auto& [key, heights] : step.Tiles) {
            const TileRect r = TileAt(step.GridCols, step.GridRows, key);
            for (std::size_t row = 0; row < r.Height; ++row)
                std::copy(heights.data() + row * r.Width, heights.data() + (row + 1) * r.Width,
                          t.Heights.Row(r.Row + row) + r.Col);
        }
    }
    return t;
}

DocumentFlags FlagsOf(const DocumentState& doc) {
    return DocumentFlags{doc.TrackLoaded, doc.TerrainPresent, doc.TerrainPath};
}

void SwapFields(Terrain& terrain, Terrain& held) {
    Terrain was;
    CopyTerrainFields(terrain, was);
    CopyTerrainFields(held, terrain);
    CopyTerrainFields(was, held);
}

void SwapInto(HistoryStep& step, HistoryDocument& d, AppliedStep& applied) {
    applied = AppliedStep{};
    if (step.WholeTerrain) {
        std::swap(d.terrain, *step.WholeTerrain);
        applied.Terrain = true;
        applied.Region = ChangeRegion::All();
    } else {
        if (!step.Tiles.empty() && step.GridCols == d.terrain.Heights.StorageCols() &&
            step.GridRows == d.terrain.Heights.StorageRows()) {
            for (auto& [key, heights] : step.Tiles) {
                const TileRect r = TileAt(step.GridCols, step.GridRows, key);
                for (std::size_t row = 0; row < r.Height; ++row)
                    std::swap_ranges(heights.data() + row * r.Width, heights.data() + (row + 1) * r.Width,
                                     d.terrain.Heights.Row(r.Row + row) + r.Col);
                if (step.Touched.Everything || step.Touched.Empty())
                    applied.Region.Add(
                        ChangeRegion::Points(static_cast<int32_t>(r.Col), static_cast<int32_t>(r.Col + r.Width - 1),
                                             static_cast<int32_t>(r.Row), static_cast<int32_t>(r.Row + r.Height - 1)));
            }
            if (!step.Touched.Everything && !step.Touched.Empty()) applied.Region = step.Touched;
            applied.Heights = true;
        }
        if (step.Fields) {
            SwapFields(d.terrain, *step.Fields);
            applied.Textures = true;
        }
    }
    if (step.Flags) {
        std::swap(d.doc.TrackLoaded, step.Flags->TrackLoaded);
        std::swap(d.doc.TerrainPresent, step.Flags->TerrainPresent);
        std::swap(d.doc.TerrainPath, step.Flags->TerrainPath);
        applied.Flags = true;
    }
    if (d.track) {
        if (step.Trees) {
            std::swap(d.track->Trees, *step.Trees);
            applied.Trees = true;
        }
        if (step.Track) {
            std::swap(d.track->Vertices, step.Track->Vertices);
            std::swap(d.track->Foundations, step.Track->Foundations);
            std::swap(d.track->FreeNodes, step.Track->FreeNodes);
            applied.Track = true;
        }
    }
}

}  // namespace

void ChangeRegion::Add(const ChangeRegion& other) {
    if (Everything || other.Empty()) return;
    if (other.Everything) {
        Everything = true;
        return;
    }
    if (Empty()) {
        *this = other;
        return;
    }
    Left = std::min(Left, other.Left);
    Right = std::max(Right, other.Right);
    Top = std::min(Top, other.Top);
    Bottom = std::max(Bottom, other.Bottom);
}

void StartHistory(UndoHistory& history, bool modified) {
    history.undo.clear();
    history.redo.clear();
    history.Open = false;
    history.Bytes = 0;
    history.Saved = modified ? -1 : 0;
    UpdateFlags(history);
}

void SetHistoryBudget(UndoHistory& history, std::size_t bytes) {
    history.BudgetBytes = bytes;
    KeepToBudget(history);
}

HistoryStep& OpenStep(UndoHistory& history, std::string name) {
    CloseStep(history);
    // The new state goes right after the current one.
    if (history.Saved > history.Current()) ++history.Saved;
    HistoryStep step;
    step.Name = std::move(name);
    history.undo.push_back(std::move(step));
    Recount(history, history.undo.back());
    history.Open = true;
    KeepToBudget(history);
    return history.undo.back();
}

void CloseStep(UndoHistory& history) {
    history.Open = false;
    KeepToBudget(history);
}

void RecountNewestStep(UndoHistory& history) {
    if (history.undo.empty()) return;
    Recount(history, history.undo.back());
    KeepToBudget(history);
}

void DiscardNewestStep(UndoHistory& history) {
    if (history.undo.empty()) return;
    history.Bytes -= history.undo.back().Bytes;
    history.undo.pop_back();
    history.Open = false;
    if (history.Saved > history.Current()) --history.Saved;
    UpdateFlags(history);
}

void TouchHeights(UndoHistory& history, const Terrain& terrain, const ChangeRegion& region) {
    const std::size_t cols = terrain.Heights.StorageCols();
    const std::size_t rows = terrain.Heights.StorageRows();
    if (region.Empty() || cols == 0 || rows == 0) return;
    int64_t c0 = 0, c1 = static_cast<int64_t>(cols) - 1, r0 = 0, r1 = static_cast<int64_t>(rows) - 1;
    if (!region.Everything) {
        c0 = std::max<int64_t>(c0, region.Left);
        c1 = std::min<int64_t>(c1, region.Right);
        r0 = std::max<int64_t>(r0, region.Top);
        r1 = std::min<int64_t>(r1, region.Bottom);
        if (c0 > c1 || r0 > r1) return;
    }
    const int64_t across = static_cast<int64_t>(TilesAcross(cols));
    ForRecorders(history, [&](HistoryStep& step) {
        if (step.WholeTerrain) return;  // it brings back every height already
        if (step.Tiles.empty()) {
            step.GridCols = cols;
            step.GridRows = rows;
        } else if (step.GridCols != cols || step.GridRows != rows) {
            return;  // never: a change of structure goes through TouchTerrain
        }
        step.Touched.Add(region);
        for (int64_t tr = r0 / kHistoryTileSide; tr <= r1 / kHistoryTileSide; ++tr)
            for (int64_t tc = c0 / kHistoryTileSide; tc <= c1 / kHistoryTileSide; ++tc) {
                const int32_t key = static_cast<int32_t>(tr * across + tc);
                auto [it, added] = step.Tiles.try_emplace(key);
                if (added) CopyTileOut(terrain, TileAt(cols, rows, key), it->second);
            }
    });
}

void TouchTerrain(UndoHistory& history, const Terrain& terrain, const DocumentState& doc) {
    ForRecorders(history, [&](HistoryStep& step) {
        if (!step.WholeTerrain) {
            step.WholeTerrain = Materialize(step, terrain);
            step.Tiles.clear();
            step.Fields.reset();
        }
        if (!step.Flags) step.Flags = FlagsOf(doc);
    });
}

void TouchFields(UndoHistory& history, const Terrain& terrain) {
    ForRecorders(history, [&](HistoryStep& step) {
        if (step.WholeTerrain || step.Fields) return;
        Terrain fields;
        CopyTerrainFields(terrain, fields);
        step.Fields = std::move(fields);
    });
}

void TouchTrees(UndoHistory& history, const std::vector<Tree>& trees) {
    ForRecorders(history, [&](HistoryStep& step) {
        if (!step.Trees) step.Trees = trees;
    });
}

void TouchTrack(UndoHistory& history, const TrackData& track) {
    ForRecorders(history, [&](HistoryStep& step) {
        if (!step.Track) step.Track = TrackGeometry{track.Vertices, track.Foundations, track.FreeNodes};
    });
}

void TouchFlags(UndoHistory& history, const DocumentState& doc) {
    ForRecorders(history, [&](HistoryStep& step) {
        if (!step.Flags) step.Flags = FlagsOf(doc);
    });
}

bool StepBack(UndoHistory& history, HistoryDocument document, AppliedStep& applied) {
    CloseStep(history);
    if (history.undo.empty()) return false;
    HistoryStep step = std::move(history.undo.back());
    history.undo.pop_back();
    SwapInto(step, document, applied);
    history.redo.push_back(std::move(step));
    Recount(history, history.redo.back());
    UpdateFlags(history);
    KeepToBudget(history);
    return true;
}

bool StepForward(UndoHistory& history, HistoryDocument document, AppliedStep& applied) {
    CloseStep(history);
    if (history.redo.empty()) return false;
    HistoryStep step = std::move(history.redo.back());
    history.redo.pop_back();
    SwapInto(step, document, applied);
    history.undo.push_back(std::move(step));
    Recount(history, history.undo.back());
    UpdateFlags(history);
    KeepToBudget(history);
    return true;
}

void MarkSaved(UndoHistory& history) {
    CloseStep(history);
    history.Saved = history.Current();
}

std::vector<std::string> HistoryStepNames(const UndoHistory& history) {
    std::vector<std::string> names;
    names.reserve(history.undo.size() + history.redo.size());
    for (const HistoryStep& s : history.undo) names.push_back(s.Name);
    for (auto it = history.redo.rbegin(); it != history.redo.rend(); ++it) names.push_back(it->Name);
    return names;
}

std::string UndoName(const UndoHistory& history) {
    return history.undo.empty() ? std::string() : history.undo.back().Name;
}

std::string RedoName(const UndoHistory& history) {
    return history.redo.empty() ? std::string() : history.redo.back().Name;
}

}  // namespace zq
