// Writes the seed corpora from the test fixtures: fuzz/corpus/<target>/.
#include <string>

#include "Fixture.h"

using namespace zq::fixture;

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "fuzz/corpus";
    TrackOptions plain;
    TrackOptions odd;
    odd.trueByte = 1;
    odd.colourTopByte = 0x77;
    odd.lowerCaseTags = true;
    odd.foreignChunk = true;
    TrackOptions bare;
    bare.withTerrain = false;
    bare.catwalkExtraFill = 0xEE;
    WriteFile(root + "/track/sample", SampleTrack(plain));
    WriteFile(root + "/track/odd", SampleTrack(odd));
    WriteFile(root + "/track/bare", SampleTrack(bare));

    Bytes file{0};  // first byte even: read as a terrain file
    Bytes tera = TerraChunk(3, 2).Serialize();
    file.insert(file.end(), tera.begin(), tera.end());
    WriteFile(root + "/terrain/zytera", file);
    Bytes track{1};  // odd: scanned out of a track file
    Bytes t = SampleTrack(plain);
    track.insert(track.end(), t.begin(), t.end());
    WriteFile(root + "/terrain/from-track", track);
    return 0;
}
