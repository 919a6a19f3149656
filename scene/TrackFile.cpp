#include "scene/TrackFile.h"

#include <cstdint>
#include <limits>

#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackChunks.h"

namespace zq {

void ClearTrackData(TrackData& data) {
    data = TrackData{};
    // EncodeTrack decides by this flag whether to write a terrain chunk, so a cleared track is
    // saved without one.
    data.Terra.Present = false;
}

namespace {

// Reads one chunk by tag and returns its child count; unknown tags are
// skipped with all their descendants and count as having no children.
int64_t ReadChunk(ChunkReader& r, const std::string& tag, TrackData& d) {
    // The tag alone picks the reader, so chunks may come in any order. A list chunk met twice
    // replaces the earlier list.
    if (tag == "TRCK") return ReadTrckChunk(r, d.Track);
    if (tag == "INFO") return ReadInfoChunk(r, d.Info);
    if (tag == "BEZR") return ReadBezrChunk(r, d.BezierChunk, d.Vertices);
    if (tag == "SEGM") return ReadSegmChunk(r, d.Segments);
    if (tag == "SUPP") return ReadSuppChunk(r, d.SupportsChunk);
    if (tag == "FUND") return ReadFundChunk(r, d.FoundationChunk, d.Foundations);
    if (tag == "RASC") return ReadRascChunk(r, d.ConnectorChunk, d.ConnectorLists);
    if (tag == "FREN") return ReadFrenChunk(r, d.FreeNodeChunk, d.FreeNodes);
    if (tag == "TUBE") return ReadTubeChunk(r, d.TubeChunk, d.Tubes);
    if (tag == "CATW") return ReadCatwChunk(r, d.CatwalkChunk, d.Catwalks);
    if (tag == "SCEN") return ReadScenChunk(r, d.TreeChunk, d.Trees);
    if (tag == "SCOB") return ReadScobChunk(r, d.SceneObjectChunk, d.SceneObjects);
    if (tag == "TERA") return ReadTerraChunk(r, d.Terra);
    if (tag == "ENVC") return ReadEnvcChunk(r, d.Env);
    r.Skip(r.ReadLong());  // a negative size would move backwards: refused by Skip
    return 0;
}

}  // namespace

bool DecodeTrack(const FileBuffer& bytes, TrackData& data) {
    // Clearing first means that a chunk absent from the file leaves an empty list, not the
    // previous track's.
    ClearTrackData(data);
    ChunkReader r(bytes);
    if (r.ReadTag() != "ZYNT") return false;
    // Wide counter: child counts add up in 64 bits. Every chunk read consumes
    // at least eight bytes, so the walk ends at the end of the data at the latest.
    int64_t pending = ReadZyntChunk(r, data.Header);
    // pending counts chunks announced but not yet read. With 3 children in ZYNT it starts at 3;
    // TRCK with 4 children makes it 3 + 4 - 1 = 6, and INFO without children 5. Bytes after the
    // last announced chunk are not looked at.
    while (pending > 0 && r.Ok()) {
        const std::string tag = r.ReadTag();
        // Without this, a tag cut off by the end of the data would go to ReadChunk as an unknown
        // chunk.
        if (!r.Ok()) break;
        pending += ReadChunk(r, tag, data) - 1;
    }
    if (!r.Ok()) {
        ClearTrackData(data);
        return false;
    }
    return true;
}

Status LoadTrack(const std::string& path, TrackData& data, FileBuffer& buffer) {
    if (path.empty() || !FileExists(path)) return Status::FileFailure("no such file", path);
    if (!HasExtension(path, ".zytrack")) return Status::FileFailure("not a .zytrack file", path);
    ClearTrackData(data);
    if (Status read = ReadWholeFile(path, buffer); !read) return read;
    const bool ok = DecodeTrack(buffer, data);
    buffer.assign(1, 0);
    buffer.shrink_to_fit();
    if (!ok) return Status::FileFailure("not a valid track file (damaged or truncated)", path);
    return {};
}

namespace {

// The format stores sizes in signed 32 bits, so 2147483647 is the largest that passes.
bool FitsSize(int64_t size) { return size >= 0 && size <= std::numeric_limits<int32_t>::max(); }

}  // namespace

bool EncodeTrack(TrackData& d, FileBuffer& out) {
    const bool withTerrain = d.Terra.Present;
    if (withTerrain && !GridCoversCounts(d.Terra)) return false;

    // These counts describe the writing order below: TRCK holds INFO, BEZR, SEGM and SUPP, SUPP
    // holds five lists, SCEN holds SCOB. A new chunk needs its parent's count raised here and its
    // size plus 8 added to the parent's.
    d.Header.ChildCount = withTerrain ? 4 : 3;
    d.Track.ChildCount = 4;
    d.SupportsChunk.ChildCount = 5;
    d.TreeChunk.ChildCount = 1;
    for (ChunkHeader* h : {static_cast<ChunkHeader*>(&d.Info), &d.BezierChunk, static_cast<ChunkHeader*>(&d.Segments),
                           &d.FoundationChunk, &d.ConnectorChunk, &d.FreeNodeChunk, &d.TubeChunk, &d.CatwalkChunk,
                           &d.SceneObjectChunk, static_cast<ChunkHeader*>(&d.Env)})
        h->ChildCount = 0;
    d.Terra.ChildCount = 0;

    const int64_t info = InfoSize(d.Info), bezr = BezrSize(d.Vertices), segm = SegmSize(d.Segments);
    const int64_t fund = FundSize(d.Foundations), rasc = RascSize(d.ConnectorLists), fren = FrenSize(d.FreeNodes);
    const int64_t tube = TubeSize(d.Tubes), catw = CatwSize(d.Catwalks);
    // 76 is SUPP's own 36 bytes plus 8 for the tag and size of each of its five children.
    const int64_t supp = 76 + fund + rasc + fren + tube + catw;
    // 64 is the fixed part of TRCK and 32 the tags and sizes of its four children.
    int64_t trck = 64 + 32 + info + bezr + segm + supp;
    for (const TrackEntry& e : d.Track.Entries) trck += 28 + TextSize(e.Name);
    const int64_t scob = ScobSize(d.SceneObjects);
    // 48 is the list frame of 40 plus 8 for the tag and size of SCOB.
    const int64_t scen = 48 + 64 * static_cast<int64_t>(d.Trees.size()) + scob;
    const int64_t tera = withTerrain ? TeraSize(d.Terra) : 0;
    const int64_t envc = EnvcSize(d.Env);
    // 48 is 24 bytes of ZYNT's own fields plus 8 for each of its three constant children.
    const int64_t zynt = 48 + trck + scen + envc + (withTerrain ? tera + 8 : 0);
    // The total contains the other sizes, so this one test covers the casts below. On failure the
    // child counts are already set, but the sizes and out are unchanged.
    if (!FitsSize(zynt)) return false;

    d.Info.Size = static_cast<int32_t>(info);
    d.BezierChunk.Size = static_cast<int32_t>(bezr);
    d.Segments.Size = static_cast<int32_t>(segm);
    d.FoundationChunk.Size = static_cast<int32_t>(fund);
    d.ConnectorChunk.Size = static_cast<int32_t>(rasc);
    d.FreeNodeChunk.Size = static_cast<int32_t>(fren);
    d.TubeChunk.Size = static_cast<int32_t>(tube);
    d.CatwalkChunk.Size = static_cast<int32_t>(catw);
    d.SupportsChunk.Size = static_cast<int32_t>(supp);
    d.Track.Size = static_cast<int32_t>(trck);
    d.SceneObjectChunk.Size = static_cast<int32_t>(scob);
    d.TreeChunk.Size = static_cast<int32_t>(scen);
    d.Terra.Size = static_cast<int32_t>(tera);
    d.Env.Size = static_cast<int32_t>(envc);
    d.Header.Size = static_cast<int32_t>(zynt);

    out.clear();
    // The extra 8 bytes are ZYNT's own tag and size field, which its size does not count.
    out.reserve(static_cast<std::size_t>(zynt) + 8);
    ChunkWriter w(out);
    WriteZyntChunk(w, d.Header);
    WriteTrckChunk(w, d.Track);
    WriteInfoChunk(w, d.Info);
    WriteBezrChunk(w, d.BezierChunk, d.Vertices);
    WriteSegmChunk(w, d.Segments);
    WriteSuppChunk(w, d.SupportsChunk);
    WriteFundChunk(w, d.FoundationChunk, d.Foundations);
    WriteRascChunk(w, d.ConnectorChunk, d.ConnectorLists);
    WriteFrenChunk(w, d.FreeNodeChunk, d.FreeNodes);
    WriteTubeChunk(w, d.TubeChunk, d.Tubes);
    WriteCatwChunk(w, d.CatwalkChunk, d.Catwalks);
    WriteScenChunk(w, d.TreeChunk, d.Trees);
    WriteScobChunk(w, d.SceneObjectChunk, d.SceneObjects);
    if (withTerrain) WriteTerraChunk(w, d.Terra);
    WriteEnvcChunk(w, d.Env);
    return true;
}

std::string TrackSavePath(const std::string& path) {
    return HasExtension(path, ".zytrack") ? path : path + ".zytrack";
}

Status SaveTrack(const std::string& path, TrackData& data, FileBuffer& buffer) {
    const std::string target = TrackSavePath(path);
    if (!EncodeTrack(data, buffer)) return Status::FileFailure("the track is too large for the file format", target);
    Status written = WriteFileAtomic(target, buffer);
    buffer.assign(1, 0);
    buffer.shrink_to_fit();
    return written;
}

}  // namespace zq
