/*
 * Converts between the bytes of track file chunks and the records of the scene model. A reader and
 * its writer must go through the same fields in the same order, because nothing in the bytes names
 * a field and a difference of one byte shifts whatever follows. Reserved bytes are skipped on
 * reading and come back as zeros on writing. The size functions at the end repeat the layouts as
 * byte counts, so a changed field means changing the reader, the writer, the size and the minimum
 * given to CanHold together.
 */
#include "scene/TrackChunks.h"

#include <cctype>

namespace zq {
namespace {

// Type block layouts: 's' single, 'b' raw byte, 'l' boolean, 'r' + digits
// reserved bytes. Station, Lift, Transport, Brake.
const char* const kBlockLayouts[5] = {
    "",
    "ssssbblbsr4lsr4ssr4lsssr64",
    "r3bsssr4llr14",
    "sssr3bllr10",
    "sssr4sllssslllr13",
};

// Parses a layout string and calls fn once per field with its kind letter and a count. ReadBlock
// and WriteBlock both go through this one walk, which keeps their field order equal. Kinds other
// than 'r' pass a count of 1, which the two callers ignore.
template <typename Fn>
void WalkLayout(const char* layout, Fn&& fn) {
    for (const char* p = layout; *p;) {
        const char kind = *p++;
        int count = 1;
        if (kind == 'r') {
            // The digits build up in decimal, so "r14" goes 0, 1, 14 and ends in one call for 14
            // bytes. An 'r' without digits would reserve nothing.
            count = 0;
            while (std::isdigit(static_cast<unsigned char>(*p))) count = count * 10 + (*p++ - '0');
        }
        fn(kind, count);
    }
}

// Sorts the fields into three vectors, so a value is found later by its position among those of
// its own kind, not by its byte offset: "r3bsssr4llr14" gives one byte, three singles and two
// booleans. The type indexes the layout table unchecked and must be 0 to 4, which ReadSegmChunk
// makes sure of. Values are appended, so the block has to start empty.
void ReadBlock(ChunkReader& r, int32_t type, SegmentBlock& block) {
    WalkLayout(kBlockLayouts[type], [&](char kind, int count) {
        switch (kind) {
            case 's': block.Singles.push_back(r.ReadSingle()); break;
            case 'b': block.Bytes.push_back(r.ReadByte()); break;
            case 'l': block.Booleans.push_back(r.ReadBoolean()); break;
            default: r.Skip(count); break;
        }
    });
}

// Mirrors ReadBlock with one running index per vector. Where a vector is too short, 0 or false is
// written, and surplus values are left out, so the block has the length its type demands whatever
// the record holds. A segment whose type was changed can therefore still be written, with its old
// values taken in order.
void WriteBlock(ChunkWriter& w, int32_t type, const SegmentBlock& block) {
    std::size_t si = 0, bi = 0, li = 0;
    WalkLayout(kBlockLayouts[type], [&](char kind, int count) {
        switch (kind) {
            case 's': w.WriteSingle(si < block.Singles.size() ? block.Singles[si] : 0.0f); ++si; break;
            case 'b': w.WriteByte(bi < block.Bytes.size() ? block.Bytes[bi] : 0); ++bi; break;
            case 'l': w.WriteBoolean(li < block.Booleans.size() && block.Booleans[li]); ++li; break;
            default: w.WriteZeros(static_cast<std::size_t>(count)); break;
        }
    });
}

// Three separate statements fix the order x, y, z. As arguments of one function call, the reads
// could run in any order.
Vector3D ReadVector(ChunkReader& r) {
    Vector3D v;
    v.x = r.ReadSingle();
    v.y = r.ReadSingle();
    v.z = r.ReadSingle();
    return v;
}

void WriteVector(ChunkWriter& w, const Vector3D& v) {
    w.WriteSingle(v.x);
    w.WriteSingle(v.y);
    w.WriteSingle(v.z);
}

// The common shape of the simple list chunks: 16 reserved, count, items,
// 16 reserved, child count. Items are allocated only when the bytes left
// could hold them.
template <typename T, typename ReadItem>
int32_t ReadListChunk(ChunkReader& r, ChunkHeader& h, std::vector<T>& list, int64_t itemBytes,
                      ReadItem&& readItem) {
    // Apart from the size field, the frame around the items takes 16 + 4 + 16 + 4 = 40 bytes,
    // which is the 40 in the size functions below.
    h.Size = r.ReadLong();
    r.Skip(16);
    const int32_t n = r.ReadLong();
    list.clear();
    // A zero or negative count leaves the list empty. itemBytes is the least one item can take, so
    // items of varying length pass their fixed part. The test has to come before resize, or a
    // damaged count could demand a huge allocation.
    if (n > 0 && r.CanHold(n, itemBytes)) {
        list.resize(static_cast<std::size_t>(n));
        for (T& item : list) {
            readItem(item);
            // The items after a failed read keep their default values; DecodeTrack then clears the
            // whole record.
            if (!r.Ok()) break;
        }
    }
    r.Skip(16);
    h.ChildCount = r.ReadLong();
    return h.ChildCount;
}

// Writes the frame ReadListChunk expects. The item count comes from the list itself, but size and
// child count come from h, so h must have been filled for this same list beforehand, as
// EncodeTrack does.
template <typename T, typename WriteItem>
void WriteListChunk(ChunkWriter& w, const char* tag, const ChunkHeader& h, const std::vector<T>& list,
                    WriteItem&& writeItem) {
    w.WriteTag(tag);
    w.WriteLong(h.Size);
    w.WriteZeros(16);
    w.WriteLong(static_cast<int32_t>(list.size()));
    for (const T& item : list) writeItem(item);
    w.WriteZeros(16);
    w.WriteLong(h.ChildCount);
}

}  // namespace

// The lengths are the byte sums of the layout strings, with 4 for 's' and 1 for 'b' or 'l'. Type
// 3, "sssr3bllr10", gives 12 + 3 + 1 + 2 + 10 = 28. A layout changed without its length here would
// put wrong block lengths and chunk sizes into the file. A result of 0 or more also tells callers
// that the type may index the layout table.
int32_t SegmentBlockLength(int32_t segmentType) {
    static const int32_t lengths[5] = {0, 126, 36, 28, 50};
    return segmentType >= 0 && segmentType <= 4 ? lengths[segmentType] : -1;
}

// ---------------------------------------------------------------- ZYNT, TRCK, INFO

int32_t ReadZyntChunk(ChunkReader& r, FileHeader& h) {
    h.Size = r.ReadLong();
    for (uint8_t& b : h.Version) b = r.ReadByte();
    r.Skip(16);
    h.ChildCount = r.ReadLong();
    return h.ChildCount;
}

void WriteZyntChunk(ChunkWriter& w, const FileHeader& h) {
    w.WriteTag("ZYNT");
    w.WriteLong(h.Size);
    // The version written is fixed. The bytes ReadZyntChunk stored in h.Version are not carried
    // over to a saved file.
    for (uint8_t b : {1, 3, 0, 0}) w.WriteByte(b);
    w.WriteZeros(16);
    w.WriteLong(h.ChildCount);
}

int32_t ReadTrckChunk(ChunkReader& r, TrackHeader& h) {
    h.Size = r.ReadLong();
    h.Style = r.ReadLong();
    // The count stands before HeaderValue but the entries stand after it, so it waits in a local.
    const int32_t entries = r.ReadLong();
    h.HeaderValue = r.ReadLong();
    h.Entries.clear();
    // 28 bytes is an entry with an empty name. EncodeTrack counts the same 28 per entry and adds
    // the text.
    if (entries > 0 && r.CanHold(entries, 28)) {
        h.Entries.resize(static_cast<std::size_t>(entries));
        for (TrackEntry& e : h.Entries) {
            e.Flag = r.ReadBoolean();
            r.Skip(7);
            e.Name = r.ReadText();
            for (int32_t& c : e.Colours) c = r.ReadColour();
            if (!r.Ok()) break;
        }
    }
    for (int32_t& c : h.TrackColours) c = r.ReadColour();
    r.Skip(16);
    h.ChildCount = r.ReadLong();
    return h.ChildCount;
}

void WriteTrckChunk(ChunkWriter& w, const TrackHeader& h) {
    w.WriteTag("TRCK");
    w.WriteLong(h.Size);
    w.WriteLong(h.Style);
    w.WriteLong(static_cast<int32_t>(h.Entries.size()));
    w.WriteLong(h.HeaderValue);
    for (const TrackEntry& e : h.Entries) {
        w.WriteBoolean(e.Flag);
        w.WriteZeros(7);
        w.WriteText(e.Name);
        for (int32_t c : e.Colours) w.WriteColour(c);
    }
    for (int32_t c : h.TrackColours) w.WriteColour(c);
    w.WriteZeros(16);
    w.WriteLong(h.ChildCount);
}

int32_t ReadInfoChunk(ChunkReader& r, TrackInfo& info) {
    info.Size = r.ReadLong();
    r.Skip(16);
    info.Text = r.ReadText();
    info.ChildCount = r.ReadLong();
    return info.ChildCount;
}

void WriteInfoChunk(ChunkWriter& w, const TrackInfo& info) {
    w.WriteTag("INFO");
    w.WriteLong(info.Size);
    w.WriteZeros(16);
    w.WriteText(info.Text);
    w.WriteLong(info.ChildCount);
}

// ---------------------------------------------------------------- BEZR

int32_t ReadBezrChunk(ChunkReader& r, ChunkHeader& h, std::vector<BezierVertex>& vertices) {
    // A vertex takes three vectors of 12 bytes, 4 for the roll, 3 for the flags and 17 reserved,
    // 60 in all. BezrSize relies on the same number.
    return ReadListChunk(r, h, vertices, 60, [&](BezierVertex& v) {
        v.Position = ReadVector(r);
        v.HandleIn = ReadVector(r);
        v.HandleOut = ReadVector(r);
        v.Roll = r.ReadSingle();
        v.VertexFlagA = r.ReadBoolean();
        v.VertexFlagB = r.ReadBoolean();
        v.VertexFlagC = r.ReadBoolean();
        r.Skip(17);
    });
}

void WriteBezrChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<BezierVertex>& vertices) {
    WriteListChunk(w, "BEZR", h, vertices, [&](const BezierVertex& v) {
        WriteVector(w, v.Position);
        WriteVector(w, v.HandleIn);
        WriteVector(w, v.HandleOut);
        w.WriteSingle(v.Roll);
        w.WriteBoolean(v.VertexFlagA);
        w.WriteBoolean(v.VertexFlagB);
        w.WriteBoolean(v.VertexFlagC);
        w.WriteZeros(17);
    });
}

// ---------------------------------------------------------------- SEGM

int32_t ReadSegmChunk(ChunkReader& r, SegmentList& s) {
    s.Size = r.ReadLong();
    const int32_t n = r.ReadLong();
    // This flag sits between the count and the reserved bytes, so the chunk does not fit the frame
    // of ReadListChunk and has its own loop.
    s.ClosedCircuit = r.ReadBoolean();
    r.Skip(16);
    s.Segments.clear();
    // 33 bytes is the part common to all segments, and the whole of a segment whose type has no
    // known block.
    if (n > 0 && r.CanHold(n, 33)) {
        s.Segments.resize(static_cast<std::size_t>(n));
        for (Segment& seg : s.Segments) {
            seg.SegmentType = r.ReadLong();
            seg.Flag1 = r.ReadBoolean();
            for (int32_t& c : seg.Colours) c = r.ReadColour();
            seg.Flag2 = r.ReadBoolean();
            r.Skip(15);
            // For a type outside 0 to 4 the next segment follows at once. Type 0 does have the
            // length field, holding 0. The type number is kept as read, so an unknown one is
            // written back in the same short form.
            if (SegmentBlockLength(seg.SegmentType) >= 0) {
                r.Skip(4);  // stored block length: the type decides the layout
                ReadBlock(r, seg.SegmentType, seg.Block);
            }
            if (!r.Ok()) break;
        }
    }
    r.Skip(16);
    s.ChildCount = r.ReadLong();
    return s.ChildCount;
}

void WriteSegmChunk(ChunkWriter& w, const SegmentList& s) {
    w.WriteTag("SEGM");
    w.WriteLong(s.Size);
    w.WriteLong(static_cast<int32_t>(s.Segments.size()));
    w.WriteBoolean(s.ClosedCircuit);
    w.WriteZeros(16);
    for (const Segment& seg : s.Segments) {
        w.WriteLong(seg.SegmentType);
        w.WriteBoolean(seg.Flag1);
        for (int32_t c : seg.Colours) w.WriteColour(c);
        w.WriteBoolean(seg.Flag2);
        w.WriteZeros(15);
        // This must be the same test as in ReadSegmChunk, or the reader would look for a length
        // field that is not there and lose its place. A segment of type 2 takes 33 + 4 + 36 = 73
        // bytes, one of an unknown type 33.
        const int32_t length = SegmentBlockLength(seg.SegmentType);
        if (length >= 0) {
            w.WriteLong(length);
            WriteBlock(w, seg.SegmentType, seg.Block);
        }
    }
    w.WriteZeros(16);
    w.WriteLong(s.ChildCount);
}

// ---------------------------------------------------------------- SUPP and its lists

int32_t ReadSuppChunk(ChunkReader& r, ChunkHeader& h) {
    h.Size = r.ReadLong();
    // SUPP has no items of its own; the support lists follow as its child chunks.
    r.Skip(32);
    h.ChildCount = r.ReadLong();
    return h.ChildCount;
}

void WriteSuppChunk(ChunkWriter& w, const ChunkHeader& h) {
    w.WriteTag("SUPP");
    w.WriteLong(h.Size);
    w.WriteZeros(32);
    w.WriteLong(h.ChildCount);
}

int32_t ReadFundChunk(ChunkReader& r, ChunkHeader& h, std::vector<Foundation>& list) {
    // The fields add up to 1 + 4 + 1 + 4 + 6 + 12 + 64 = 92 bytes.
    return ReadListChunk(r, h, list, 92, [&](Foundation& f) {
        f.Flag1 = r.ReadBoolean();
        f.Value1 = r.ReadSingle();
        f.Flag2 = r.ReadBoolean();
        f.Value2 = r.ReadSingle();
        r.Skip(6);
        f.Position = ReadVector(r);
        r.Skip(64);
    });
}

void WriteFundChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<Foundation>& list) {
    WriteListChunk(w, "FUND", h, list, [&](const Foundation& f) {
        w.WriteBoolean(f.Flag1);
        w.WriteSingle(f.Value1);
        w.WriteBoolean(f.Flag2);
        w.WriteSingle(f.Value2);
        w.WriteZeros(6);
        WriteVector(w, f.Position);
        w.WriteZeros(64);
    });
}

int32_t ReadRascChunk(ChunkReader& r, ChunkHeader& h, std::vector<RailConnectorList>& lists) {
    // An item is itself a list, and just its 4-byte count is certain to be there, hence the 4. The
    // inner count gets its own check at 24 bytes per connector. A list without connectors still
    // keeps its place, so the positions of the lists after it do not shift.
    return ReadListChunk(r, h, lists, 4, [&](RailConnectorList& list) {
        const int32_t k = r.ReadLong();
        if (k > 0 && r.CanHold(k, 24)) {
            list.Connectors.resize(static_cast<std::size_t>(k));
            for (RailConnector& c : list.Connectors) {
                c.ConnectorType = r.ReadLong();
                c.Fraction = r.ReadSingle();
                r.Skip(16);
            }
        }
    });
}

void WriteRascChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<RailConnectorList>& lists) {
    WriteListChunk(w, "RASC", h, lists, [&](const RailConnectorList& list) {
        w.WriteLong(static_cast<int32_t>(list.Connectors.size()));
        for (const RailConnector& c : list.Connectors) {
            w.WriteLong(c.ConnectorType);
            w.WriteSingle(c.Fraction);
            w.WriteZeros(16);
        }
    });
}

int32_t ReadFrenChunk(ChunkReader& r, ChunkHeader& h, std::vector<FreeNode>& list) {
    return ReadListChunk(r, h, list, 28, [&](FreeNode& n) {
        n.Position = ReadVector(r);
        r.Skip(16);
    });
}

void WriteFrenChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<FreeNode>& list) {
    WriteListChunk(w, "FREN", h, list, [&](const FreeNode& n) {
        WriteVector(w, n.Position);
        w.WriteZeros(16);
    });
}

int32_t ReadTubeChunk(ChunkReader& r, ChunkHeader& h, std::vector<SupportTube>& list) {
    return ReadListChunk(r, h, list, 48, [&](SupportTube& t) {
        // Both ends share one 16-byte layout, EndA first. With the 16 bytes after them a tube
        // takes 48.
        for (TubeEnd* end : {&t.EndA, &t.EndB}) {
            end->Kind = r.ReadLong();
            end->ListIndex = r.ReadLong();
            end->Index = r.ReadLong();
            r.Skip(4);
        }
        t.Value1 = r.ReadLong();
        t.Value2 = r.ReadLong();
        t.Value3 = r.ReadSingle();
        r.Skip(4);
    });
}

void WriteTubeChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<SupportTube>& list) {
    WriteListChunk(w, "TUBE", h, list, [&](const SupportTube& t) {
        for (const TubeEnd* end : {&t.EndA, &t.EndB}) {
            w.WriteLong(end->Kind);
            w.WriteLong(end->ListIndex);
            w.WriteLong(end->Index);
            w.WriteZeros(4);
        }
        w.WriteLong(t.Value1);
        w.WriteLong(t.Value2);
        w.WriteSingle(t.Value3);
        w.WriteZeros(4);
    });
}

int32_t ReadCatwChunk(ChunkReader& r, ChunkHeader& h, std::vector<Catwalk>& list) {
    // 28 bytes is a catwalk without extra bytes; the stored length says how many follow.
    return ReadListChunk(r, h, list, 28, [&](Catwalk& c) {
        for (int32_t& node : c.Nodes) node = r.ReadLong();
        c.Value1 = r.ReadLong();
        c.Value2 = r.ReadLong();
        const int32_t extra = r.ReadLong();
        if (extra < 0) {
            r.Fail();  // would move the cursor backwards
        } else if (r.CanHold(extra, 1)) {
            // The extra bytes are not interpreted, just kept, so that they survive loading and
            // saving.
            const std::string bytes = r.ReadChars(extra);
            c.Extra.assign(bytes.begin(), bytes.end());
        }
    });
}

void WriteCatwChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<Catwalk>& list) {
    WriteListChunk(w, "CATW", h, list, [&](const Catwalk& c) {
        for (int32_t node : c.Nodes) w.WriteLong(node);
        w.WriteLong(c.Value1);
        w.WriteLong(c.Value2);
        w.WriteLong(static_cast<int32_t>(c.Extra.size()));
        w.WriteChars(std::string(c.Extra.begin(), c.Extra.end()));
    });
}

// ---------------------------------------------------------------- SCEN, SCOB, ENVC

int32_t ReadScenChunk(ChunkReader& r, ChunkHeader& h, std::vector<Tree>& list) {
    // A tree takes 12 + 4 + 4 + 44 = 64 bytes, the factor EncodeTrack uses for SCEN.
    return ReadListChunk(r, h, list, 64, [&](Tree& t) {
        t.Position = ReadVector(r);
        t.Kind = r.ReadLong();
        t.RandomValue = r.ReadSingle();
        r.Skip(44);
    });
}

void WriteScenChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<Tree>& list) {
    WriteListChunk(w, "SCEN", h, list, [&](const Tree& t) {
        WriteVector(w, t.Position);
        w.WriteLong(t.Kind);
        w.WriteSingle(t.RandomValue);
        w.WriteZeros(44);
    });
}

int32_t ReadScobChunk(ChunkReader& r, ChunkHeader& h, std::vector<SceneObject>& list) {
    // 88 bytes is an object with both texts empty, so the check made with it is a lower bound.
    return ReadListChunk(r, h, list, 88, [&](SceneObject& o) {
        o.Text1 = r.ReadText();
        o.Text2 = r.ReadText();
        for (float& v : o.Values) v = r.ReadSingle();
        r.Skip(20);
    });
}

void WriteScobChunk(ChunkWriter& w, const ChunkHeader& h, const std::vector<SceneObject>& list) {
    WriteListChunk(w, "SCOB", h, list, [&](const SceneObject& o) {
        w.WriteText(o.Text1);
        w.WriteText(o.Text2);
        for (float v : o.Values) w.WriteSingle(v);
        w.WriteZeros(20);
    });
}

int32_t ReadEnvcChunk(ChunkReader& r, Environment& env) {
    env.Size = r.ReadLong();
    r.Skip(16);
    env.Text1 = r.ReadText();
    env.Text2 = r.ReadText();
    r.Skip(16);
    env.ChildCount = r.ReadLong();
    return env.ChildCount;
}

void WriteEnvcChunk(ChunkWriter& w, const Environment& env) {
    w.WriteTag("ENVC");
    w.WriteLong(env.Size);
    w.WriteZeros(16);
    w.WriteText(env.Text1);
    w.WriteText(env.Text2);
    w.WriteZeros(16);
    w.WriteLong(env.ChildCount);
}

// ---------------------------------------------------------------- size rules

int64_t InfoSize(const TrackInfo& info) { return 24 + TextSize(info.Text); }

// Two vertices give 40 + 120 = 160. The chunk's own tag and size field, 8 bytes, are left out;
// EncodeTrack adds them in the parent's size.
int64_t BezrSize(const std::vector<BezierVertex>& v) { return 40 + 60 * static_cast<int64_t>(v.size()); }

// The 41 is the count (4), the closed flag (1), two reserved runs (32) and the child count (4).
// Known types add their block and its 4-byte length field, as WriteSegmChunk does.
int64_t SegmSize(const SegmentList& s) {
    int64_t size = 41;
    for (const Segment& seg : s.Segments) {
        const int32_t block = SegmentBlockLength(seg.SegmentType);
        size += 33 + (block >= 0 ? 4 + block : 0);
    }
    return size;
}

int64_t FundSize(const std::vector<Foundation>& l) { return 40 + 92 * static_cast<int64_t>(l.size()); }

// Two lists with 3 and 0 connectors give 40 + (4 + 72) + 4 = 120.
int64_t RascSize(const std::vector<RailConnectorList>& lists) {
    int64_t size = 40;
    for (const RailConnectorList& l : lists) size += 4 + 24 * static_cast<int64_t>(l.Connectors.size());
    return size;
}

int64_t FrenSize(const std::vector<FreeNode>& l) { return 40 + 28 * static_cast<int64_t>(l.size()); }
int64_t TubeSize(const std::vector<SupportTube>& l) { return 40 + 48 * static_cast<int64_t>(l.size()); }

int64_t CatwSize(const std::vector<Catwalk>& l) {
    int64_t size = 40;
    for (const Catwalk& c : l) size += 28 + static_cast<int64_t>(c.Extra.size());
    return size;
}

// Covers SCOB alone. Chunks with children, such as SCEN and SUPP, are added up in EncodeTrack.
int64_t ScobSize(const std::vector<SceneObject>& l) {
    int64_t size = 40;
    for (const SceneObject& o : l) size += 88 + TextSize(o.Text1) + TextSize(o.Text2);
    return size;
}

// The 44 is two reserved runs of 16, the child count and 4 bytes for each text besides what
// TextSize adds.
int64_t EnvcSize(const Environment& env) { return 44 + TextSize(env.Text1) + TextSize(env.Text2); }

}  // namespace zq
