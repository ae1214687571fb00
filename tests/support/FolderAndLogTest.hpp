// A test fixture with a fresh temporary folder (removed afterwards) and a capture of every log line
// written while the test runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

namespace ludo::testsupport {

class FolderAndLogTest : public ::testing::Test {
protected:
    explicit FolderAndLogTest(std::string prefix = "ludo-test") : prefix_(std::move(prefix)) {}

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and afterwards holds the folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The hook captures this fixture, so TearDown() must remove it before the object goes
        // away. Lines may come from other threads, hence the lock, and each view is copied because
        // its text may not outlast the call.
        engine::Log::setHook([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::setHook(nullptr);
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    /// The log lines captured so far.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clearLines() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    template <class Container = std::string> static Container readAll(const std::filesystem::path& p) {
        // A file that cannot be opened gives an empty container, the same as an empty file.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

    std::filesystem::path dir_;

private:
    std::string prefix_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace ludo::testsupport
