#include "workflow/PointerEditing.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentChanges.h"
#include "exchange/FileFormats.h"
#include "render/modOpenGL.h"
#include "workflow/Editor.h"
#include "workflow/TerrainPick.h"
#include "workflow/mMouse.h"

namespace zq {
namespace {

// The changed control points and one more on each side: the face normals
// around them changed too.
ChangeRegion RegionOf(const EffectWindow& w) {
    return ChangeRegion::Points(w.Left - 1, w.Right + 1, w.Top - 1, w.Bottom + 1);
}

void StepAt(Editor& e, const Vector3D& at) {
    BrushState& b = e.brushes;
    const DocumentDoor door = e.Door();
    const std::string name = StrokeName(e);
    const BrushKind kind = b.brush.Kind;
    if (kind == BrushKind::Slope) return;  // graded at the release
    if (kind == BrushKind::Path) {
        // A level strip from the last step to this one, as wide as the brush.
        Strip strip;
        strip.From = b.stroke.Last;
        strip.To = at;
        strip.FromHeight = strip.ToHeight = b.stroke.StartHeight;
        strip.Width = (2.0 * e.sculpt.SculptSize + 1.0) * std::min(e.scene.terrain.SpacingX, e.scene.terrain.SpacingZ);
        StrokeStep(
            door, name, RegionOf(StripWindow(e.scene.terrain, e.sculpt.SculptTool, strip)),
            [&](Terrain& t, TerrainMesh& m) { StripStep(t, m, e.sculpt.SculptTool, b.brush.StrengthPercent, strip); });
        return;
    }
    const float delta = b.stroke.Lower ? -kPointerSculptDelta : kPointerSculptDelta;
    // The window a brush may write, one point more for the clamps of the sculpt step.
    const EffectWindow w = BrushWindow(e.scene.terrain, e.sculpt, at);
    const ChangeRegion region = ChangeRegion::Points(w.Left - 1, w.Right + 1, w.Top - 1, w.Bottom + 1);
    StrokeStep(door, name, region, [&](Terrain& t, TerrainMesh& m) {
        BrushStep(t, m, e.sculpt, b.brush, at, delta, b.stroke.StartHeight, &b.stamp);
    });
}

}  // namespace

bool GroundUnderPointer(const Editor& e, double px, double py, double w, double h, Vector3D& at) {
    if (!e.scene.doc.TerrainPresent) return false;
    const Ray ray = PointerRay(e.camera, px, py, w, h);
    // Out to the far plane: the ray runs further than the view's depth off its axis.
    const double offAxis = std::hypot(2.0 * px / std::max(w, 1.0) - 1.0, 2.0 * py / std::max(h, 1.0) - 1.0) + 1.0;
    const TerrainHit hit = PickTerrain(e.mesh, MeshCellRange(e.scene.terrain, e.mesh, e.settings.view.ClipTerrain), ray,
                                       kFarPlane * offAxis);
    if (!hit.Hit) return false;
    // The cursor's point is drawn half a spacing on from its position (as the
    // cursor itself is): the point under the pointer is the hit less that.
    at.x = static_cast<float>(hit.Point[0] - e.scene.terrain.SpacingX * 0.5);
    at.y = static_cast<float>(hit.Point[1]);
    at.z = static_cast<float>(hit.Point[2] - e.scene.terrain.SpacingZ * 0.5);
    return true;
}

void PutCursorAt(Editor& e, const Vector3D& at) {
    e.CursorPos = at;
    HoldCursor(e.CursorPos, e.scene.terrain);
}

double BrushStepSpacing(const Editor& e) {
    const double spacing = std::min(e.scene.terrain.SpacingX, e.scene.terrain.SpacingZ);
    return std::max((2.0 * e.sculpt.SculptSize + 1.0) * spacing / 4.0, spacing / 4.0);
}

std::string StrokeName(const Editor& e) { return std::string(BrushName(e.brushes.brush.Kind)) + " Stroke"; }

void BeginPointerStroke(Editor& e, const Vector3D& at, bool lower) {
    if (!e.scene.doc.TerrainPresent) return;
    BrushState& b = e.brushes;
    b.stroke.Active = true;
    b.stroke.Start = b.stroke.Last = at;
    b.stroke.StartHeight = HeightAtWorld(e.scene.terrain, at.x, at.z);
    b.stroke.Lower = lower;
    if (b.brush.Kind == BrushKind::Clone && b.CloneSourceSet && !b.CloneOffsetTaken) {
        // Whole control points: the point under the Ctrl+click is copied to the one under the start.
        const Terrain& t = e.scene.terrain;
        b.brush.CloneOffsetX = static_cast<float>(
            (WorldToControlPoint(b.CloneSource.x, t.SpacingX) - WorldToControlPoint(at.x, t.SpacingX)) *
            double(t.SpacingX));
        b.brush.CloneOffsetZ = static_cast<float>(
            (WorldToControlPoint(b.CloneSource.z, t.SpacingZ) - WorldToControlPoint(at.z, t.SpacingZ)) *
            double(t.SpacingZ));
        b.CloneOffsetTaken = true;
    }
    BeginStroke(e.Door(), StrokeName(e));
    StepAt(e, at);
}

void ContinuePointerStroke(Editor& e, const Vector3D& at) {
    BrushState& b = e.brushes;
    if (!b.stroke.Active || !e.scene.doc.TerrainPresent) return;
    if (b.brush.Kind == BrushKind::Slope) {
        b.stroke.Last = at;
        return;
    }
    const double gap = BrushStepSpacing(e);
    const double dx = at.x - b.stroke.Last.x, dz = at.z - b.stroke.Last.z;
    const double length = std::hypot(dx, dz);
    if (!(length >= gap)) return;
    // Steps every `gap` along the way; what is left over waits for the next movement.
    const int32_t steps = static_cast<int32_t>(std::min(length / gap, 4096.0));
    const Vector3D from = b.stroke.Last;
    for (int32_t k = 1; k <= steps; ++k) {
        const double f = k * gap / length;
        Vector3D p{static_cast<float>(from.x + dx * f), 0.0f, static_cast<float>(from.z + dz * f)};
        p.y = HeightAtWorld(e.scene.terrain, p.x, p.z);
        StepAt(e, p);
        b.stroke.Last = p;
    }
}

void EndPointerStroke(Editor& e) {
    BrushState& b = e.brushes;
    if (!b.stroke.Active) return;
    b.stroke.Active = false;
    if (b.brush.Kind == BrushKind::Slope && e.scene.doc.TerrainPresent) {
        Strip strip;
        strip.From = b.stroke.Start;
        strip.To = b.stroke.Last;
        strip.FromHeight = b.stroke.StartHeight;
        strip.ToHeight = HeightAtWorld(e.scene.terrain, strip.To.x, strip.To.z);
        strip.Width = (2.0 * e.sculpt.SculptSize + 1.0) * std::min(e.scene.terrain.SpacingX, e.scene.terrain.SpacingZ);
        StrokeStep(
            e.Door(), StrokeName(e), RegionOf(StripWindow(e.scene.terrain, e.sculpt.SculptTool, strip)),
            [&](Terrain& t, TerrainMesh& m) { StripStep(t, m, e.sculpt.SculptTool, b.brush.StrengthPercent, strip); });
    }
    EndStroke(e.Door());
}

Status LoadStamp(Editor& e, const std::string& path) {
    const FileFormat* format = FormatOfPath(path);
    if (!format || !format->Read)
        return Status::UsageMistake(
            "a stamp is a picture or height-data file (" + ListInWords(MainExtensions(FormatUse::Read)) + ")", path);
    TerrainReadOptions read;
    read.HeightMap = true;
    read.Pictures = &e.platform;
    Terrain terrain;
    if (Status r = format->Read(path, read, terrain); !r) return std::move(r).About(path);
    StampGrid grid;
    grid.Cols = terrain.PointsX;
    grid.Rows = terrain.PointsZ;
    grid.Values.reserve(static_cast<std::size_t>(grid.Cols) * static_cast<std::size_t>(grid.Rows));
    for (int32_t z = 0; z < terrain.PointsZ; ++z)
        for (int32_t x = 0; x < terrain.PointsX; ++x)
            grid.Values.push_back(terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)));
    NormaliseStamp(grid);
    e.brushes.stamp = std::move(grid);
    return Status::Ok();
}

void SetCloneSource(Editor& e, const Vector3D& at) {
    e.brushes.CloneSource = at;
    e.brushes.CloneSourceSet = true;
    e.brushes.CloneOffsetTaken = false;
}

}  // namespace zq
