#include "shell/StartupReadAhead.h"

#include <utility>

#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"
#include "platform/qt/QtPictures.h"
#include "mesh/TerrainMesh.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "shell/FirstFrameProbe.h"

namespace zq {

StartupWork DoStartupWork(const std::string& trackPath, const std::string& appFolder) {
    StartupWork work;
    if (trackPath.empty()) return work;
    TrackReadAhead ahead;
    ahead.Path = trackPath;
    FileBuffer buffer;
    if (!StampOfFile(trackPath, ahead.Stamp) || !LoadTrack(trackPath, ahead.Track, buffer)) return work;
    // The terrain as opening the track makes it, for its arrays and textures.
    if (ahead.Track.Terra.Present) {
        DocumentState doc;
        doc.TrackLoaded = true;
        Terrain terrain;
        CopyChunkToTerrain(doc, ahead.Track.Terra, terrain);
        TerrainMesh mesh;
        BuildTerrainMesh(terrain, mesh);
        SyncTerrainArrays(work.Arrays, mesh);
        ahead.Mesh = std::move(mesh);
        MarkTerrainLod(work.Lod, work.Arrays.Copy, {});
        UpdateTerrainLod(work.Lod, work.Arrays.Copy);
        HeadlessPlatform pictures;
        for (const std::string& name : {terrain.GroundTexture, terrain.WaterTexture}) {
            PictureReadAhead picture;
            picture.Path = ResolveAppFile(appFolder, name);
            if (picture.Path.empty() || !StampOfFile(picture.Path, picture.Stamp) ||
                LoadImageFile(picture.Path, picture.Image, pictures) < 0)
                continue;
            work.Pictures.push_back(std::move(picture));
        }
    }
    work.Track = std::move(ahead);
    return work;
}

StartupReadAhead::StartupReadAhead(std::string trackPath, std::string appFolder)
    : thread_([this, path = std::move(trackPath), folder = std::move(appFolder)] {
          work_ = DoStartupWork(path, folder);
          MarkStartupPhase("read-ahead");
      }) {}

StartupReadAhead::~StartupReadAhead() {
    if (thread_.joinable()) thread_.join();
}

StartupWork StartupReadAhead::Take() {
    if (thread_.joinable()) thread_.join();
    return std::move(work_);
}

}  // namespace zq
