#pragma once

// One reader and one writer per chunk kind of a track file. A reader is called
// after the tag has been read; it reads the size, the chunk's own fields and
// returns the child count it read last. A writer writes tag, size, fields and
// child count from the record (the saver fills size and child count first).

#include <cstdint>

#include "scene/ChunkIO.h"
#include "scene/SceneModel.h"

namespace zq {

int32_t ReadZyntChunk(ChunkReader& r, FileHeader& h);
int32_t ReadTrckChunk(ChunkReader& r, TrackHeader& h);
int32_t ReadInfoChunk(ChunkReader& r, TrackInfo& info);
int32_t ReadBezrChunk(ChunkReader& r, ChunkHeader& h, std::vector<BezierVertex>& vertices);
int32_t ReadSegmChunk(ChunkReader& r, SegmentList& segments);
int32_t ReadSuppChunk(ChunkReader& r, ChunkHeader& h);
int32_t ReadFundChunk(ChunkReader& r, ChunkHeader& h, std::vector<Foundation>& list);
int32_t ReadRascChunk(ChunkReader& r, ChunkHeader& h, std::vector<RailConnectorList>& lists);
int32_t ReadFrenChunk(ChunkReader& r, ChunkHeader& h, std::vector<FreeNode>& list);
int32_t ReadTubeChunk(ChunkReader& r, ChunkHeader& h, std::vector<SupportTube>& list);
int32_t ReadCatwChunk(ChunkReader& r, ChunkHeader& h, std::vector<Catwalk>& list);
int32_t ReadScenChunk(ChunkReader& r, ChunkHeader& h, std::vector<Tree>& list);
int32_t ReadScobChunk(ChunkReader& r, ChunkHeader& h, std::vector<SceneObject>& list);
int32_t ReadEnvcChunk(ChunkReader& r, Environment& env);

void WriteZyntChunk(ChunkWriter& w, const FileHeader& h);
void WriteTrckChunk(ChunkWriter& w, const TrackHeader& h);
void WriteInfoChunk(ChunkWriter& w, const TrackInfo& info);
void WriteBezrChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<BezierVertex>& vertices);
void WriteSegmChunk(ChunkWriter& w, const SegmentList& segments);
void WriteSuppChunk(ChunkWriter& w, const ChunkHeader& h);
void WriteFundChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<Foundation>& list);
void WriteRascChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<RailConnectorList>& lists);
void WriteFrenChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<FreeNode>& list);
void WriteTubeChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<SupportTube>& list);
void WriteCatwChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<Catwalk>& list);
void WriteScenChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<Tree>& list);
void WriteScobChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<SceneObject>& list);
void WriteEnvcChunk(ChunkWriter& w, const Environment& env);

// Size rules: bytes from after the size field to the end of the chunk's last
// descendant. 64-bit so a caller can refuse what does not fit the format.
int64_t InfoSize(const TrackInfo& info);
int64_t BezrSize(const std::vector<BezierVertex>& vertices);
int64_t SegmSize(const SegmentList& segments);
int64_t FundSize(const std::vector<Foundation>& list);
int64_t RascSize(const std::vector<RailConnectorList>& lists);
int64_t FrenSize(const std::vector<FreeNode>& list);
int64_t TubeSize(const std::vector<SupportTube>& list);
int64_t CatwSize(const std::vector<Catwalk>& list);
int64_t ScobSize(const std::vector<SceneObject>& list);
int64_t EnvcSize(const Environment& env);

// Length of the type block of a segment type (0, 126, 36, 28, 50), or -1 for
// a type without a known block: such a segment has no block-length field and
// no block, on reading and on writing alike.
int32_t SegmentBlockLength(int32_t segmentType);

}  // namespace zq
