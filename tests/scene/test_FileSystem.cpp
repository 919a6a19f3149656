#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Fixture.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

int Entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(AtomicFileWriter, PiecesAndLatePatchesArriveOnlyAtCommit) {
    const std::string dir = fixture::TempDir("atomic-pieces");
    const std::string path = dir + "/out.bin";
    fixture::WriteFile(path, {9, 9});
    {
        AtomicFileWriter file(path);
        const uint8_t a[] = {1, 2, 3}, b[] = {4, 5}, patch[] = {7, 8};
        ASSERT_TRUE(file.Write(a, 3));
        ASSERT_TRUE(file.Write(b, 2));
        ASSERT_TRUE(file.WriteAt(1, patch, 2));
        EXPECT_FALSE(file.WriteAt(4, patch, 2));  // past what was written
        EXPECT_FALSE(file.Ok());
        EXPECT_FALSE(file.Error().empty());
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{9, 9}));  // the failed file never replaced it
    EXPECT_EQ(Entries(dir), 1);

    {
        AtomicFileWriter file(path);
        const uint8_t a[] = {1, 2, 3, 4, 5}, patch[] = {7, 8};
        ASSERT_TRUE(file.Write(a, 5));
        ASSERT_TRUE(file.WriteAt(3, patch, 2));
        EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{9, 9}));
        ASSERT_TRUE(file.Commit()) << file.Error();
        EXPECT_FALSE(file.Write(a, 1));  // done
    }
    EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{1, 2, 3, 7, 8}));
    EXPECT_EQ(Entries(dir), 1);
}

TEST(AtomicFileWriter, AbandonedOrUncreatableLeavesNothing) {
    const std::string dir = fixture::TempDir("atomic-abandoned");
    {
        AtomicFileWriter file(dir + "/never.bin");
        const uint8_t a[] = {1};
        ASSERT_TRUE(file.Write(a, 1));
    }
    EXPECT_EQ(Entries(dir), 0);
    AtomicFileWriter nowhere(dir + "/no/such/folder/x.bin");
    EXPECT_FALSE(nowhere.Ok());
    EXPECT_NE(nowhere.Error().find("cannot create"), std::string::npos);
    EXPECT_FALSE(nowhere.Commit());
}

}  // namespace
}  // namespace zq
