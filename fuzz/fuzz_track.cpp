// Track file bytes: decode, and whatever decodes must encode and decode again
// to the same bytes.
#include <cstdint>
#include <cstring>

#include "Invariants.h"
#include "scene/TrackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zq::FileBuffer bytes(data, data + size);
    zq::TrackData d;
    if (!zq::DecodeTrack(bytes, d)) {
        // Bytes the decoder refuses must not leave half-read vertices, segments or terrain behind,
        // so a decoder that fills the data early has to clear it before it returns false.
        zq::fuzz::Require(d.Vertices.empty() && d.Segments.Segments.empty() && !d.Terra.Present,
                          "a refused file leaves the track data empty");
        return 0;
    }
    zq::fuzz::CheckTerrain(d.Terra);
    for (const zq::Catwalk& c : d.Catwalks) zq::fuzz::Require(c.Extra.size() <= size, "catwalk bytes fit the file");
    zq::FileBuffer once, twice;
    zq::fuzz::Require(zq::EncodeTrack(d, once), "accepted data encodes");
    zq::TrackData again;
    zq::fuzz::Require(zq::DecodeTrack(once, again), "what the editor writes it reads");
    // The two encodings are compared with each other, not with the input, because decoding may
    // normalise odd but accepted bytes.
    zq::fuzz::Require(zq::EncodeTrack(again, twice) && once == twice, "a second round trip is byte-identical");
    return 0;
}
