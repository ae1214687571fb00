/*
 * Tests the key-value store Prefs against real files: values are written, the store is closed by
 * destroying it, and a second open of the same folder shows what was durable. Most tests use a
 * folder and captured log lines from the base fixture, and many count the lines because a failure
 * should be reported exactly once. Harsher cases damage the file, kill a writing child process, or
 * make the kernel refuse writes through a file-size limit. File limits, the umask and the
 * installed store belong to the whole process, so the tests that change them put them back.
 */
#include "engine/storage/Prefs.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "support/FolderAndLogTest.hpp"

namespace ludo::engine {
namespace {

namespace fs = std::filesystem;

// The base class supplies the folder dir_ and the log capture behind lines and clearLines; the
// string names this suite.
class PrefsTest : public testsupport::FolderAndLogTest {
protected:
    PrefsTest() : FolderAndLogTest("ludo-prefs") {}
};

// A disk that takes no more bytes, for real and whoever runs the test (the superuser writes into a
// read-only folder, but not past the file-size limit): the kernel refuses every write that would
// grow a file beyond `bytes` with EFBIG, as a full disk refuses it with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // else the kernel's signal ends the process
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is lowered. The hard limit stays, so a process without special
        // rights can raise the soft one again in lift.
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    // May be called early and again by the destructor; active_ makes the second call do nothing.
    void lift() {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
        active_ = false;
    }
    // Tests assert this first, since without the limit their writes would succeed and prove
    // nothing.
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

// Gives the permission bits without the file type, and does not follow a symbolic link. A path
// that cannot be read gives 0, which matches none of the modes expected below.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(PrefsTest, ValuesOfEveryKindSurviveARestart) {
    {
        // Leaving the inner block destroys the store and closes its files, which stands in for the
        // end of the program.
        auto prefs = Prefs::open(dir_);
        ASSERT_NE(prefs, nullptr);
        prefs->setInt("AUDIO", 0);
        // The smallest int is written as a subtraction because 2147483648 by itself does not fit
        // an int.
        prefs->setInt("negative", -2147483647 - 1);
        prefs->setFloat("ENTRY_AMOUNT", 12.75f);
        // So small a value would turn into zero if it were stored with a fixed number of decimals.
        prefs->setFloat("tiny", 1.0e-30f);
        prefs->setString("CODE", "AB12");
        // Multi-byte characters, both kinds of quotes and an SQL statement have to come back as
        // plain data, byte for byte.
        prefs->setString("unicode",
                         "\xe0\xa4\xb2\xe0\xa5\x82\xe0\xa4\xa1\xe0\xa5\x8b \"quoted\" ' ; DROP TABLE prefs;");
        prefs->setString("empty", "");
        prefs->setInt("replaced", 1);
        prefs->setInt("replaced", 2);
    }
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    // The default differs from the stored 0, so a lost value could not pass for a stored one.
    EXPECT_EQ(prefs->getInt("AUDIO", 1), 0);
    EXPECT_EQ(prefs->getInt("negative"), -2147483647 - 1);
    EXPECT_EQ(prefs->getFloat("ENTRY_AMOUNT"), 12.75f);
    EXPECT_EQ(prefs->getFloat("tiny"), 1.0e-30f);
    EXPECT_EQ(prefs->getString("CODE"), "AB12");
    EXPECT_EQ(prefs->getString("unicode"),
              "\xe0\xa4\xb2\xe0\xa5\x82\xe0\xa4\xa1\xe0\xa5\x8b \"quoted\" ' ; DROP TABLE prefs;");
    EXPECT_TRUE(prefs->hasKey("empty"));
    // A stored empty string is a value and is not replaced by the default.
    EXPECT_EQ(prefs->getString("empty", "default"), "");
    EXPECT_EQ(prefs->getInt("replaced"), 2);
    EXPECT_FALSE(prefs->hasKey("never-written"));
    EXPECT_EQ(prefs->getInt("never-written", 7), 7);
    EXPECT_EQ(prefs->getString("never-written", "x"), "x");
    EXPECT_TRUE(lines().empty());
}

TEST_F(PrefsTest, DeletionsSurviveARestart) {
    {
        auto prefs = Prefs::open(dir_);
        ASSERT_NE(prefs, nullptr);
        prefs->setInt("a", 1);
        prefs->setString("b", "two");
        prefs->setFloat("c", 3.0f);
        prefs->deleteKey("b");
        // Deleting a key that does not exist is allowed and disturbs nothing.
        prefs->deleteKey("not-there");
    }
    {
        auto prefs = Prefs::open(dir_);
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(prefs->hasKey("a"));
        EXPECT_FALSE(prefs->hasKey("b"));
        EXPECT_EQ(prefs->getString("b", "gone"), "gone");
        EXPECT_TRUE(prefs->hasKey("c"));
        prefs->deleteAll();
        EXPECT_FALSE(prefs->hasKey("a"));
        // Written after the wipe, so the final open must show this key alone: the removal may
        // neither be lost nor swallow later writes.
        prefs->setInt("after", 5);
        EXPECT_TRUE(prefs->save());
    }
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->hasKey("a"));
    EXPECT_FALSE(prefs->hasKey("c"));
    EXPECT_EQ(prefs->getInt("after"), 5);
}

// A key holds one kind; reading it as another gives the caller's default, before and after a restart.
TEST_F(PrefsTest, WrongKindReadGivesTheDefault) {
    {
        auto prefs = Prefs::open(dir_);
        ASSERT_NE(prefs, nullptr);
        prefs->setInt("i", 42);
        prefs->setFloat("f", 2.5f);
        // Text that looks like a number is still text; getInt must not convert it.
        prefs->setString("s", "17");
        prefs->setString("changes", "text");
        prefs->setInt("changes", 9); // the newer kind replaces the older one
    }
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    struct Case {
        const char* key;
        Prefs::Kind kind;
    };
    for (const Case c : {Case{"i", Prefs::Kind::Int}, Case{"f", Prefs::Kind::Float},
                         Case{"s", Prefs::Kind::String}, Case{"changes", Prefs::Kind::Int}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs->kindOf(c.key), c.kind);
        // Each getter of another kind is tried with a default that differs from the stored value,
        // so a silent conversion would be noticed.
        if (c.kind != Prefs::Kind::Int) {
            EXPECT_EQ(prefs->getInt(c.key, -1), -1);
        }
        if (c.kind != Prefs::Kind::Float) {
            EXPECT_EQ(prefs->getFloat(c.key, -1.5f), -1.5f);
        }
        if (c.kind != Prefs::Kind::String) {
            EXPECT_EQ(prefs->getString(c.key, "dflt"), "dflt");
        }
    }
    EXPECT_EQ(prefs->getInt("i"), 42);
    EXPECT_EQ(prefs->getFloat("f"), 2.5f);
    EXPECT_EQ(prefs->getString("s"), "17");
    EXPECT_EQ(prefs->getInt("changes"), 9);
    EXPECT_EQ(prefs->kindOf("absent"), std::nullopt);
}

TEST_F(PrefsTest, BadWritesAreRefusedWithOneLogLineEach) {
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    prefs->setFloat("f", 1.0f);
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*write)(Prefs&);
        const char* key;
    };
    const Case cases[] = {
        {"empty key int", [](Prefs& p) { p.setInt("", 1); }, ""},
        {"empty key string", [](Prefs& p) { p.setString("", "x"); }, ""},
        {"NaN", [](Prefs& p) { p.setFloat("f", std::nanf("")); }, "f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the count of one belongs to this write alone.
        clearLines();
        c.write(*prefs);
        EXPECT_EQ(lines().size(), 1u);
    }
    EXPECT_FALSE(prefs->hasKey(""));
    // The refused NaN leaves the earlier value in place.
    EXPECT_EQ(prefs->getFloat("f"), 1.0f);
}

TEST_F(PrefsTest, CorruptFileGivesDefaultsOneLogLineAndIsKeptAside) {
    const auto file = dir_ / Prefs::fileName;
    // The bytes come from a formula rather than a random source, so each run sees the same file
    // and the copy can be compared exactly.
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>((i * 7919 + 13) & 0xff));
    {
        std::ofstream out(file, std::ios::binary);
        out << garbage;
    }
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("corrupt"), std::string::npos) << logged[0];
    EXPECT_EQ(prefs->getInt("AUDIO", 1), 1);
    EXPECT_FALSE(prefs->hasKey("anything"));
    // The damaged file is set aside unchanged under a new name, which leaves its contents
    // available and frees the original name for a new store.
    EXPECT_EQ(readAll(dir_ / (std::string(Prefs::fileName) + ".corrupt")), garbage);

    // The fresh store works and persists.
    prefs->setInt("AUDIO", 0);
    // Closed before it is opened again, so the value has to come from the file; the second open
    // must not find anything corrupt.
    prefs.reset();
    clearLines();
    prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getInt("AUDIO", 1), 0);
    EXPECT_TRUE(lines().empty());
}

// A real store whose table page was overwritten: the file opens, but the integrity check fails.
TEST_F(PrefsTest, DamagedPageOfARealStoreGivesDefaultsAndOneLogLine) {
    {
        auto prefs = Prefs::open(dir_);
        ASSERT_NE(prefs, nullptr);
        // Fifty values of 40 characters make the file larger than one page, which the size check
        // below relies on.
        for (int i = 0; i < 50; ++i)
            prefs->setString("key" + std::to_string(i), std::string(40, 'v'));
    }
    const auto file = dir_ / Prefs::fileName;
    // If entries were still in the log, reads could be answered from there and the damage to the
    // main file might go unseen.
    ASSERT_FALSE(fs::exists(file.string() + "-wal") && fs::file_size(file.string() + "-wal") > 0)
        << "closing should have folded the log into the file";
    ASSERT_GE(fs::file_size(file), 8192u);
    {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        // Starts 8 bytes into the second block of 4096 and writes 4000 bytes, ending at 8104,
        // before the 8192 boundary. The first block stays intact, so the file still looks like a
        // store when opened.
        f.seekp(4096 + 8);
        const std::string junk(4000, '\xaa');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 1u);
    // A check can find many problems at once, but the report has to stay on one line.
    EXPECT_EQ(logged[0].find('\n'), std::string::npos) << logged[0];
    EXPECT_FALSE(prefs->hasKey("key0"));
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
}

TEST_F(PrefsTest, ASecondCorruptFileDoesNotOverwriteTheFirstCopy) {
    const auto file = dir_ / Prefs::fileName;
    for (const std::string garbage : {"first garbage", "second garbage"}) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the store opens. Truncating also removes the fresh store that the round before
        // left under this name.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(600, garbage[0]) << garbage;
        auto prefs = Prefs::open(dir_);
        ASSERT_NE(prefs, nullptr);
    }
    EXPECT_EQ(readAll(file.string() + ".corrupt"), std::string(600, 'f') + "first garbage");
    // The second copy gets a numbered name, and the different leading letters prove that the two
    // were not mixed up.
    EXPECT_EQ(readAll(file.string() + ".corrupt.1"), std::string(600, 's') + "second garbage");
}

// A child writes k0..kN with values 0..N, one durable write each, and is killed partway through.
// What is left must read cleanly and hold exactly a prefix of the writes.
TEST_F(PrefsTest, KilledWriterLeavesAPrefixOfItsWrites) {
    // Far more writes than the child should manage before the kill, so that it is caught in the
    // middle of them.
    constexpr int total = 200000;
    constexpr int signalAfter = 300;
    // Carries a single byte from the child to say that the first 300 writes have returned; only
    // then does the parent kill it.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        auto prefs = Prefs::open(dir_);
        // The child leaves through _exit, so it runs no exit handlers and flushes no output
        // buffers copied from the test process. The codes 3 and 4 tell its two failures apart.
        if (!prefs) ::_exit(3);
        for (int i = 0; i < total; ++i) {
            prefs->setInt("k" + std::to_string(i), i);
            // True at i = 299, when k0 to k299 have been written.
            if (i + 1 == signalAfter) {
                const char byte = 'x';
                if (::write(pipeFds[1], &byte, 1) != 1) ::_exit(4);
            }
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    // Blocks until the byte arrives or the child ends. The parent has closed its own write end,
    // otherwise a child that died early would leave this read waiting forever.
    const auto got = ::read(pipeFds[0], &byte, 1);
    ::kill(child, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    // Waits until the child is really gone before the store is opened here.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the writer stopped before its first writes";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed; raise the burst size";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(lines().empty());
    // Counts the unbroken run of keys from k0, checking each value on the way; n ends up as the
    // length of the prefix.
    int n = 0;
    while (n < total && prefs->hasKey("k" + std::to_string(n))) {
        ASSERT_EQ(prefs->getInt("k" + std::to_string(n), -1), n);
        ++n;
    }
    EXPECT_GE(n, signalAfter) << "writes that had returned were lost";
    // No key past the prefix may exist. One found here would mean that a later write survived
    // while an earlier one was lost.
    for (int i = n; i < total; ++i)
        ASSERT_FALSE(prefs->hasKey("k" + std::to_string(i))) << "gap before k" << i;
}

TEST_F(PrefsTest, UnusableFolderGivesNoStoreAndOneLogLine) {
    const auto blocker = dir_ / "not-a-folder";
    // A regular file stands where a folder is needed, so creating the path fails even for the
    // superuser.
    std::ofstream(blocker) << "x";
    EXPECT_EQ(Prefs::open(blocker / "data"), nullptr);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(PrefsTest, WritesTheDiskRefusesReportFalseLogOnceAndAreKeptInMemoryUntilItTakesThemAgain) {
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->setInt("kept", 1));
    // These writes go through and create the log file, whose present size then serves as the
    // limit.
    EXPECT_TRUE(prefs->setInt("coins", 1));
    EXPECT_TRUE(prefs->writeProblem().empty());
    const auto wal = dir_ / (std::string(Prefs::fileName) + "-wal");
    ASSERT_TRUE(fs::exists(wal));
    clearLines();
    {
        // Every write appends to the log file, which may not grow any more.
        FileSizeLimit full(fs::file_size(wal));
        ASSERT_TRUE(full.active());
        // With the log at its limit no append can succeed, so each of these calls returns false
        // while the change is still made in memory.
        EXPECT_FALSE(prefs->setInt("coins", 5));
        EXPECT_FALSE(prefs->setFloat("volume", 0.5f));
        EXPECT_FALSE(prefs->setString("name", "Riya"));
        EXPECT_FALSE(prefs->deleteKey("kept"));
        EXPECT_FALSE(prefs->setInt("coins", 5)) << "a value only in memory is not durable when set again";
    }
    EXPECT_EQ(lines().size(), 1u) << "one line for the failing disk, not one per write";
    EXPECT_FALSE(prefs->writeProblem().empty());
    // The game goes on from memory.
    EXPECT_EQ(prefs->getInt("coins"), 5);
    EXPECT_EQ(prefs->getFloat("volume"), 0.5f);
    EXPECT_EQ(prefs->getString("name"), "Riya");
    EXPECT_FALSE(prefs->hasKey("kept"));

    // The disk takes writes again: the next write carries what was left in memory too.
    EXPECT_TRUE(prefs->setInt("coins", 5));
    // Reopening drops what memory held. The volume, the name and the removal of kept were all
    // refused earlier, so finding them now proves that the last write took them along.
    prefs.reset();
    prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getInt("coins"), 5);
    EXPECT_EQ(prefs->getFloat("volume"), 0.5f);
    EXPECT_EQ(prefs->getString("name"), "Riya");
    EXPECT_FALSE(prefs->hasKey("kept"));
}

TEST_F(PrefsTest, ARemovalOfEverythingTheDiskRefusesIsCarriedByALaterWrite) {
    auto prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->setInt("a", 1));
    EXPECT_TRUE(prefs->setString("b", "x"));
    {
        FileSizeLimit full(fs::file_size(dir_ / (std::string(Prefs::fileName) + "-wal")));
        ASSERT_TRUE(full.active());
        // Refused on disk but applied in memory. If the later write stored only its own key, a and
        // b would be back after reopening.
        EXPECT_FALSE(prefs->deleteAll());
    }
    EXPECT_FALSE(prefs->hasKey("a"));
    EXPECT_TRUE(prefs->setInt("c", 3));
    prefs.reset();
    prefs = Prefs::open(dir_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->hasKey("a"));
    EXPECT_FALSE(prefs->hasKey("b"));
    EXPECT_EQ(prefs->getInt("c"), 3);
}

TEST_F(PrefsTest, AStoreWithoutAFileCallsNoWriteDurableButKeepsTheValues) {
    auto prefs = Prefs::openInMemory();
    EXPECT_FALSE(prefs->setInt("coins", 5));
    // Setting the same value again must not count as already saved, because there is nowhere it
    // could have been saved.
    EXPECT_FALSE(prefs->setInt("coins", 5));
    EXPECT_FALSE(prefs->setString("name", "Riya"));
    EXPECT_FALSE(prefs->deleteKey("name"));
    EXPECT_EQ(prefs->getInt("coins"), 5);
    EXPECT_FALSE(prefs->hasKey("name"));
    EXPECT_FALSE(prefs->writeProblem().empty());
    EXPECT_TRUE(lines().empty()) << "whoever chose a store without a file has said so already";
}

// The folder and the files in it are the user's alone; a folder that was already there (perhaps one
// the user chose and shares) keeps its mode.
TEST_F(PrefsTest, TheDataFolderAndTheStoreFilesArePrivate) {
    // With this mask, new folders would commonly end up as 0755 and files as 0644. The stricter
    // modes expected below therefore come from the store and not from the settings of whoever runs
    // the test.
    const mode_t oldMask = ::umask(022);
    const auto fresh = dir_ / "home" / "ludo";
    {
        auto prefs = Prefs::open(fresh);
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(prefs->setInt("coins", 1));
        // The missing parent is created too, and has to be as private as the folder that was asked
        // for.
        EXPECT_EQ(modeOf(dir_ / "home"), 0700u);
        EXPECT_EQ(modeOf(fresh), 0700u);
        // Checked while the store is open, since the two side files belong to an open store and
        // closing folds the log into the main file.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const auto file = fresh / (std::string(Prefs::fileName) + suffix);
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(modeOf(file), 0600u) << file;
        }
    }
    const auto storeFolder = dir_ / "protected";
    auto store = ProtectedStore::open(storeFolder);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(modeOf(storeFolder), 0700u);

    const auto shared = dir_ / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0755);
    // An older build left the file readable by everyone.
    std::ofstream(shared / Prefs::fileName).flush();
    ::chmod((shared / Prefs::fileName).c_str(), 0644);
    {
        auto prefs = Prefs::open(shared);
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(prefs->setInt("coins", 1));
    }
    ::umask(oldMask);
    // The existing folder keeps its mode, while the store file inside it is tightened from 0644 to
    // 0600.
    EXPECT_EQ(modeOf(shared), 0755u);
    EXPECT_EQ(modeOf(shared / Prefs::fileName), 0600u);
}

TEST_F(PrefsTest, ProcessWideStoreCanBeReplaced) {
    // install hands back the store that was in place before, which is kept so that it can be
    // restored.
    auto previous = Prefs::install(Prefs::open(dir_));
    Prefs::instance().setString("ROOM_NAME", "room-7");
    // Puts the earlier store back and returns ownership of the one this test opened, so its
    // contents and path can be examined directly.
    auto mine = Prefs::install(std::move(previous));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getString("ROOM_NAME"), "room-7");
    EXPECT_EQ(mine->path(), dir_ / Prefs::fileName);
    // Closes the store so that the next line reads the value from disk.
    mine.reset();
    EXPECT_EQ(Prefs::open(dir_)->getString("ROOM_NAME"), "room-7");

    // Without an installed store the screens still get a working (memory-only) one.
    auto restore = Prefs::install(nullptr);
    Prefs::instance().setInt("x", 3);
    EXPECT_EQ(Prefs::instance().getInt("x"), 3);
    // An empty path marks a store that has no file behind it.
    EXPECT_TRUE(Prefs::instance().path().empty());
    Prefs::install(std::move(restore));
}

} // namespace
} // namespace ludo::engine
