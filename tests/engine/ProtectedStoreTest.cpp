/*
 * Checks a key-value store that keeps its values in one file of a folder. The tests change values
 * through one store and then look from outside: at a second open of the same folder, at the bytes
 * and mode of the file, or at the log lines the fixture collects. A damaged file gives a usable
 * empty store, while a link or a folder in its place gives a null pointer.
 */
#include "engine/storage/ProtectedStore.hpp"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "support/FolderAndLogTest.hpp"

namespace ludo::engine {
namespace {

namespace fs = std::filesystem;

// Ends in a word that is easy to search for, so the log test catches this value and the longer one
// built from it with a single find.
constexpr const char* secret = "tok-5f2b9c1e7a4d-SECRET";

class ProtectedStoreTest : public testsupport::FolderAndLogTest {
protected:
    ProtectedStoreTest() : FolderAndLogTest("ludo-protected") {}
    void SetUp() override {
        FolderAndLogTest::SetUp();
        file_ = dir_ / ProtectedStore::fileName;
    }
    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
        // so a regular file compares as 0600 and not 0100600. After a failed stat the zeroed
        // struct gives 0.
        return st.st_mode & 07777;
    }

    fs::path file_;
};

TEST_F(ProtectedStoreTest, ValuesSurviveAReopen) {
    {
        auto store = ProtectedStore::open(dir_);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->has("ACCESS_TOKEN"));
        EXPECT_TRUE(store->set("ACCESS_TOKEN", secret));
        // The length of 5 is needed: built from the literal alone, the string would stop at the
        // zero byte after the a and the rest would go untested.
        EXPECT_TRUE(store->set("binary", std::string("a\0b\n\xff", 5)));
        EXPECT_TRUE(store->set("empty", ""));
        EXPECT_TRUE(store->set("gone", "x"));
        EXPECT_TRUE(store->remove("gone"));
        EXPECT_TRUE(store->remove("never-there"));
    }
    auto store = ProtectedStore::open(dir_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get("ACCESS_TOKEN"), secret);
    EXPECT_EQ(store->get("binary"), std::string("a\0b\n\xff", 5));
    EXPECT_EQ(store->get("empty"), "");
    EXPECT_EQ(store->get("gone"), std::nullopt);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
    EXPECT_TRUE(lines().empty());
}

TEST_F(ProtectedStoreTest, FileIsCreatedWithMode600WhateverTheUmask) {
    // Cleared so the process mask takes no bits away; the 0600 must then come from the store
    // itself.
    const mode_t old = ::umask(0);
    auto store = ProtectedStore::open(dir_);
    ASSERT_NE(store, nullptr);
    const bool written = store->set("ACCESS_TOKEN", secret);
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(file_), 0600u);
    // The file holds the value (so the test looks at the right file) and nothing readable by others.
    EXPECT_NE(readAll(file_).find(secret), std::string::npos);
}

TEST_F(ProtectedStoreTest, WrongModeIsPutRightAtOpen) {
    // 0644 and 0666 let others read, 0400 takes writing from the owner and 0700 adds execute; too
    // much and too little both have to end at 0600.
    for (const mode_t wrong : {0644u, 0666u, 0400u, 0700u}) {
        SCOPED_TRACE(wrong);
        {
            auto store = ProtectedStore::open(dir_);
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->set("ACCESS_TOKEN", secret));
        }
        ASSERT_EQ(::chmod(file_.c_str(), wrong), 0);
        auto store = ProtectedStore::open(dir_);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(modeOf(file_), 0600u);
        EXPECT_EQ(store->get("ACCESS_TOKEN"), secret);
    }
}

TEST_F(ProtectedStoreTest, CorruptFileStartsEmptyWithOneLogLineAndIsKeptAside) {
    const std::string garbage = std::string("not a store at all ") + secret;
    { std::ofstream(file_, std::ios::binary) << garbage; }
    // Set to the right mode first, so a mode repair can add no line and the count of one below
    // belongs to the corruption.
    ASSERT_EQ(::chmod(file_.c_str(), 0600), 0);
    auto store = ProtectedStore::open(dir_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(store->has("ACCESS_TOKEN"));
    const auto aside = file_.string() + ".corrupt";
    EXPECT_EQ(readAll(aside), garbage);
    EXPECT_EQ(modeOf(aside), 0600u);
    EXPECT_TRUE(store->set("ACCESS_TOKEN", "new"));
    EXPECT_EQ(ProtectedStore::open(dir_)->get("ACCESS_TOKEN"), "new");
}

TEST_F(ProtectedStoreTest, TruncatedFileIsTreatedAsCorrupt) {
    {
        auto store = ProtectedStore::open(dir_);
        ASSERT_TRUE(store->set("ACCESS_TOKEN", secret));
    }
    const auto full = readAll(file_);
    fs::resize_file(file_, full.size() - 3);
    auto store = ProtectedStore::open(dir_);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->has("ACCESS_TOKEN"));
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(ProtectedStoreTest, UnsafeFilesAreRefused) {
    const auto elsewhere = dir_ / "elsewhere";
    std::ofstream(elsewhere) << "x";
    fs::create_symlink(elsewhere, file_);
    EXPECT_EQ(ProtectedStore::open(dir_), nullptr);
    EXPECT_EQ(lines().size(), 1u);

    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(ProtectedStore::open(dir_), nullptr);
}

TEST_F(ProtectedStoreTest, FailedWriteKeepsTheOldValue) {
    auto store = ProtectedStore::open(dir_);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->set("ACCESS_TOKEN", "old"));
    // A folder where the temporary file goes makes the write fail.
    fs::create_directory(file_.string() + ".tmp");
    EXPECT_FALSE(store->set("ACCESS_TOKEN", secret));
    // The failed write must not leave the new value in memory either: this object and a fresh open
    // agree on the old one.
    EXPECT_EQ(store->get("ACCESS_TOKEN"), "old");
    EXPECT_EQ(ProtectedStore::open(dir_)->get("ACCESS_TOKEN"), "old");
    EXPECT_FALSE(lines().empty());
}

// Every path that logs (normal use, a mode repair, a failed write, a corrupt file) keeps the value out.
TEST_F(ProtectedStoreTest, ValuesNeverReachTheLog) {
    {
        auto store = ProtectedStore::open(dir_);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->set("ACCESS_TOKEN", secret));
    }
    ::chmod(file_.c_str(), 0644);
    {
        auto store = ProtectedStore::open(dir_);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->get("ACCESS_TOKEN"), secret);
        fs::create_directory(file_.string() + ".tmp");
        EXPECT_FALSE(store->set("ACCESS_TOKEN", std::string(secret) + "-2"));
        fs::remove(file_.string() + ".tmp");
    }
    // One missing byte makes the file corrupt, which adds a third kind of line after the mode
    // repair and the failed write.
    fs::resize_file(file_, fs::file_size(file_) - 1);
    ASSERT_NE(ProtectedStore::open(dir_), nullptr);

    const auto logged = lines();
    EXPECT_GE(logged.size(), 3u);
    for (const auto& line : logged)
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(ProtectedStoreTest, ProcessWideStoreCanBeReplaced) {
    // install hands back the store it displaces. The second call puts the earlier one back and
    // returns ours, whose path proves the swap.
    auto previous = ProtectedStore::install(ProtectedStore::open(dir_));
    EXPECT_TRUE(ProtectedStore::instance().set("ACCESS_TOKEN", secret));
    auto mine = ProtectedStore::install(std::move(previous));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->path(), file_);
    EXPECT_EQ(ProtectedStore::open(dir_)->get("ACCESS_TOKEN"), secret);
}

} // namespace
} // namespace ludo::engine
