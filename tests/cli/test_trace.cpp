/*
 * Runs the quarrex trace command on a sample track and checks its JSON output, exit codes and
 * error text. The fixture writes the sample to a folder and also decodes and traces the same bytes
 * in the test itself, so the expected points and samples come from library calls rather than
 * stored numbers. Output goes from RunQuarrex through a small JSON reader into a tree, which the
 * helpers compare with that trace, floats bit by bit. Tests of failing commands look at the raw
 * result instead.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"
#include "geometry/TrackTrace.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using fixture::RunQuarrex;

// Just enough JSON to walk the command's output; numbers keep their text so
// the test can read them back as singles itself.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    std::string text;  // number or string
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    // An absent key gives a shared Null value instead of throwing, so lookups can be chained. That
    // value also has boolean false and size 0, which is why a test that expects false or an empty
    // list has to check kind as well.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        auto it = fields.find(key);
        return it == fields.end() ? missing : it->second;
    }
    const Json& operator[](std::size_t i) const { return items.at(i); }
    std::size_t size() const { return items.size(); }
    // The whole text must be one number: from_chars stops at the first character it cannot use,
    // and the pointer check then fails for text such as 1.5.2, of which only 1.5 is read.
    float single() const {
        float v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        EXPECT_TRUE(kind == Number && r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
        return v;
    }
    long long integer() const { return std::stoll(text); }
};

// Recursive-descent reader with one position, at_, that only moves forward. Value picks the form
// from the next character and calls itself for members and elements. The text is held by
// reference, so the string must outlive the reader.
class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    bool Read(Json& out) {
        if (!Value(out)) return false;
        Space();
        return at_ == s_.size();
    }

private:
    void Space() {
        while (at_ < s_.size() && std::strchr(" \n\r\t", s_[at_])) ++at_;
    }
    // Takes c only if it comes next after white space. Otherwise the position stays on the
    // unmatched character, which lets Value try a comma first and then the closing bracket.
    bool Eat(char c) {
        Space();
        if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
        return false;
    }
    bool Word(const char* w) {
        const std::size_t n = std::strlen(w);
        if (s_.compare(at_, n, w) != 0) return false;
        at_ += n;
        return true;
    }
    // An escape is reduced to the character after the backslash, so an escaped quote does not end
    // the string. Text that runs out before the closing quote fails.
    bool Str(std::string& out) {
        if (!Eat('"')) return false;
        while (at_ < s_.size() && s_[at_] != '"') {
            if (s_[at_] == '\\') ++at_;
            if (at_ < s_.size()) out += s_[at_++];
        }
        return at_ < s_.size() && s_[at_++] == '"';
    }
    bool Value(Json& v) {
        Space();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') {
            v.kind = Json::Object;
            ++at_;
            // The empty object is handled first because the loop below demands a key, which also
            // makes a comma before the closing brace an error.
            if (Eat('}')) return true;
            do {
                std::string key;
                if (!Str(key) || !Eat(':') || !Value(v.fields[key])) return false;
            } while (Eat(','));
            return Eat('}');
        }
        if (c == '[') {
            v.kind = Json::Array;
            ++at_;
            if (Eat(']')) return true;
            do {
                v.items.emplace_back();
                if (!Value(v.items.back())) return false;
            } while (Eat(','));
            return Eat(']');
        }
        if (c == '"') {
            v.kind = Json::String;
            return Str(v.text);
        }
        if (Word("true")) {
            v.kind = Json::Bool;
            v.boolean = true;
            return true;
        }
        if (Word("false")) {
            v.kind = Json::Bool;
            return true;
        }
        if (Word("null")) return true;
        // Anything else is taken as a number, and its form is left for single() to check. A
        // character that fits no number leaves the text empty and fails the read.
        v.kind = Json::Number;
        while (at_ < s_.size() && std::strchr("+-0123456789.eE", s_[at_])) v.text += s_[at_++];
        return !v.text.empty();
    }
    const std::string& s_;
    std::size_t at_ = 0;
};

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Comparing bits demands that the printed text reads back as the very same float, with no
// tolerance. For 0.1f the text 0.1 reads back as 0x3DCCCCCD and passes; 0 and -0 count as
// different.
void ExpectSameSingle(const Json& j, float want, const char* what) {
    EXPECT_EQ(Bits(j.single()), Bits(want)) << what << ": " << j.text << " vs " << want;
}

void ExpectSameVector(const Json& j, const Vector3D& want, const char* what) {
    ASSERT_EQ(j.kind, Json::Array);
    ASSERT_EQ(j.size(), 3u);
    ExpectSameSingle(j[0], want.x, what);
    ExpectSameSingle(j[1], want.y, what);
    ExpectSameSingle(j[2], want.z, what);
}

void ExpectSample(const Json& j, const RailSample& want) {
    EXPECT_EQ(j["type"].integer(), want.SegmentType);
    ASSERT_EQ(j["slots"].size(), static_cast<std::size_t>(kRailSlots));
    for (int k = 0; k < kRailSlots; ++k) ExpectSameVector(j["slots"][k], want.Slots[k], "slot");
}

class TraceCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-trace");
        bytes = fixture::SampleTrack();
        track = fixture::WriteFile(dir + "/Sample.zytrack", bytes);
        // Decoding must come first, since tracing reads the decoded data. Both are asserted, so
        // that no test compares the command with an empty trace.
        ASSERT_TRUE(DecodeTrack(bytes, data));
        ASSERT_TRUE(TraceTrack(data, trace));
    }
    Json Run(const std::vector<std::string>& args) {
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Json j;
        EXPECT_TRUE(JsonReader(r.out).Read(j)) << r.out.substr(0, 400);
        return j;
    }
    std::string dir, track;
    fixture::Bytes bytes;
    TrackData data;
    TrackTrace trace;
};

TEST_F(TraceCommand, PrintsEveryPointAndSampleAsTheSameSingles) {
    const Json j = Run({"trace", track});
    EXPECT_TRUE(j["track_loaded"].boolean);
    EXPECT_EQ(j["style"].integer(), 4);
    EXPECT_TRUE(j["closed_circuit"].boolean);
    const Json& segs = j["segments"];
    ASSERT_EQ(segs.size(), 5u);
    const int types[5] = {1, 0, 2, 3, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Json& s = segs[i];
        const TracedSegment& want = trace.Segments[i];
        EXPECT_EQ(s["index"].integer(), static_cast<long long>(i));
        EXPECT_EQ(s["type"].integer(), types[i]);
        EXPECT_EQ(s["point_count"].integer(), want.PointCount);
        ExpectSameSingle(s["length"], want.Length, "length");
        ASSERT_EQ(s["points"].size(), want.Points.size());
        for (std::size_t k = 0; k < want.Points.size(); ++k) {
            const Json& p = s["points"][k];
            ExpectSameVector(p["position"], want.Points[k].Position, "position");
            ExpectSameSingle(p["distance"], want.Points[k].Distance, "distance");
            ExpectSameSingle(p["t"], want.Points[k].T, "t");
            ExpectSameSingle(p["bank"], want.Points[k].Bank, "bank");
        }
    }
    ASSERT_EQ(j["rail_sample_count"].integer(), static_cast<long long>(trace.RailSamples.size()));
    ASSERT_EQ(j["rail_samples"].size(), trace.RailSamples.size());
    for (std::size_t k = 0; k < trace.RailSamples.size(); ++k) ExpectSample(j["rail_samples"][k], trace.RailSamples[k]);
    // The closed circuit's closing sample repeats the first.
    EXPECT_EQ(j["rail_samples"][trace.RailSamples.size() - 1]["slots"][1][0].text,
              j["rail_samples"][0]["slots"][1][0].text);
}

TEST_F(TraceCommand, SamplesOptionKeepsTheFirstAndLastN) {
    const std::size_t n = trace.RailSamples.size();
    struct Case {
        std::string limit;
        std::vector<std::size_t> indices;
    };
    // A limit of 2 leaves four samples, two from each end, while the reported count stays at n. A
    // limit of n covers the list from both ends, so the whole list is expected, not 2n samples.
    const Case cases[] = {
        {"2", {0, 1, n - 2, n - 1}}, {"0", {}}, {std::to_string(n), {}},  // more than half: every sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const Json j = Run({"trace", track, "--samples", c.limit});
        EXPECT_EQ(j["rail_sample_count"].integer(), static_cast<long long>(n));
        const Json& got = j["rail_samples"];
        if (c.limit == std::to_string(n)) {
            EXPECT_EQ(got.size(), n);
            continue;
        }
        ASSERT_EQ(got.size(), c.indices.size());
        for (std::size_t k = 0; k < c.indices.size(); ++k) ExpectSample(got[k], trace.RailSamples[c.indices[k]]);
    }
}

TEST_F(TraceCommand, UntraceableTrackIsReportedNotFailed) {
    TrackData one = data;
    // Both lists are cut to one entry, so the track encodes but cannot be traced. Run still
    // expects exit code 0: such a track gives track_loaded false and empty lists, not an error.
    one.Segments.Segments.resize(1);
    one.ConnectorLists.resize(1);
    FileBuffer out;
    ASSERT_TRUE(EncodeTrack(one, out));
    const std::string path = fixture::WriteFile(dir + "/One.zytrack", out);
    const Json j = Run({"trace", path});
    // The kind checks matter because a missing field also reads as false and has size 0; they
    // prove that false and the empty array were really printed.
    EXPECT_EQ(j["track_loaded"].kind, Json::Bool);
    EXPECT_FALSE(j["track_loaded"].boolean);
    EXPECT_EQ(j["segments"].kind, Json::Array);
    EXPECT_EQ(j["segments"].size(), 0u);
    EXPECT_EQ(j["rail_sample_count"].integer(), 0);
    EXPECT_EQ(j["rail_samples"].size(), 0u);
}

TEST_F(TraceCommand, LoadFailuresExitWithTwo) {
    fixture::Bytes truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    const std::string damaged = fixture::WriteFile(dir + "/Damaged.zytrack", truncated);
    for (const std::string& path : {dir + "/Missing.zytrack", damaged}) {
        SCOPED_TRACE(path);
        const auto r = RunQuarrex({"trace", path});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    }
}

TEST_F(TraceCommand, BadArgumentsAreUsageErrors) {
    // A terrain is no track: the name says so before anything is read.
    const std::string terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(3, 2).Serialize());
    // The first entry spells out its type because that fixes the element type of the list; the
    // plain braces after it are then converted to it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"trace"},
                                                 {"trace", track, "--samples"},
                                                 {"trace", track, "--samples", "x"},
                                                 {"trace", track, "--samples", "-1"},
                                                 {"trace", track, "--frames", "2"},
                                                 {"trace", track, "--samples", "1", "--samples", "2"},
                                                 {"trace", terrain}}) {
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 64) << args.size();
        EXPECT_NE(r.err.find("usage: quarrex trace FILE [--samples N]"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace zq
