// ProtectedStore: credentials (the access token) in a file of their own, readable by the user only.
//
// The file has mode 0600 from its creation on, and a wrong mode found at open is put right. Each
// change rewrites the whole file through a temporary (write, fsync, rename, fsync of the folder), so
// a crash leaves either the old or the new content. Values never reach the log; keys may. Main
// thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::engine {

class ProtectedStore {
public:
    /// The store's file inside the data folder.
    static constexpr const char* fileName = "protected.store";

    /// Opens the store in `dataDir` (created with mode 700 when missing). An unreadable file is moved aside
    /// as
    /// "<name>.corrupt" and the store starts empty (one log line). Null when the file is unsafe
    /// to use (a symbolic link, not a regular file, another user's) or cannot be read.
    static std::unique_ptr<ProtectedStore> open(const std::filesystem::path& dataDir);
    /// A store that is never written to disk (tests, or when no data folder is usable).
    static std::unique_ptr<ProtectedStore> openInMemory();

    ProtectedStore(const ProtectedStore&) = delete;
    ProtectedStore& operator=(const ProtectedStore&) = delete;
    ~ProtectedStore();

    std::optional<std::string> get(std::string_view key) const;
    bool has(std::string_view key) const;
    /// Durable when it returns true; on failure the stored value stays as it was.
    bool set(std::string_view key, std::string_view value);
    /// True when the key is absent afterwards.
    bool remove(std::string_view key);

    /// Where the store lives; empty for a memory-only store.
    const std::filesystem::path& path() const { return path_; }

    /// The process-wide store. Until the app installs one, a memory-only store.
    static ProtectedStore& instance();
    /// Makes `store` the process-wide one and hands back the previous one (null restores the default).
    static std::unique_ptr<ProtectedStore> install(std::unique_ptr<ProtectedStore> store);

private:
    using Map = std::map<std::string, std::string, std::less<>>;

    explicit ProtectedStore(std::filesystem::path path) : path_(std::move(path)) {}
    bool persist(const Map& values);

    std::filesystem::path path_;
    Map values_;
};

} // namespace ludo::engine
