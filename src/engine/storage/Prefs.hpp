// Prefs: the player's stored settings, typed integers, reals and texts kept in SQLite.
//
// Each key holds one kind of value; asking for it as another kind gives the caller's default, as a
// game engine's player-prefs do. Every write is one statement committed with synchronous=FULL, so a
// crash or power cut keeps every write that reported success. Reads come from an in-memory copy,
// since screens read settings many times a frame; a write the disk refuses (full, read-only) still
// changes that copy, so the game goes on from memory, and is tried again with later writes. The
// file is private to the user (mode 600). Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace ludo::engine {

class Prefs {
public:
    enum class Kind { Int, Float, String };

    /// The store's file inside the data folder.
    static constexpr const char* fileName = "prefs.sqlite3";

    /// Opens (or creates) the store in `dataDir`, creating the folder (mode 700) when needed. An unreadable
    /// file is moved aside as "<name>.corrupt" and a fresh store started (one log line). Null when the folder
    /// or file cannot be used at all (also one log line).
    static std::unique_ptr<Prefs> open(const std::filesystem::path& dataDir);
    /// A store that lives only as long as the object (tests, or a fallback when the disk fails). Its
    /// writes are never durable, so they report false.
    static std::unique_ptr<Prefs> openInMemory();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    ~Prefs();

    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Writes replace the key's value and kind. True when the value is on disk and survives a crash;
    /// false when it is kept in memory only (the disk refused it, or this store has no file: the
    /// first refusal is logged once, reads still see the value) or refused (an empty key or a NaN,
    /// one log line, nothing changes).
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    /// The kind the key holds now, or none when absent.
    std::optional<Kind> kindOf(std::string_view key) const;
    /// Removals follow the writes' rules: true when the key's absence is on disk.
    bool deleteKey(std::string_view key);
    bool deleteAll();
    /// Why the last write that was not durable is not: the disk's answer, or that the store has no file.
    std::string writeProblem() const;

    /// Every write is already durable; this folds the write-ahead log into the main file.
    bool save();

    /// Where the store lives; empty for a memory-only store.
    const std::filesystem::path& path() const { return path_; }

    /// The process-wide store the screens use. Until the app installs one, a memory-only store.
    static Prefs& instance();
    /// Makes `prefs` the process-wide store and hands back the previous one (null restores the default).
    static std::unique_ptr<Prefs> install(std::unique_ptr<Prefs> prefs);

private:
    using Value = std::variant<int, float, std::string>;

    Prefs(sqlite3* db, std::filesystem::path path);
    static std::unique_ptr<Prefs> openFile(const std::filesystem::path& file, std::string* whyNot,
                                           bool* corrupt);
    bool prepare(std::string* whyNot);
    bool load(std::string* whyNot);
    bool write(std::string_view key, const Value& value);
    /// Brings the key's state in memory (a value, or absent) to disk; a SQLite result code.
    int store(std::string_view key);
    /// Stores the key and, once the disk takes writes again, what earlier writes left in memory only.
    bool persist(std::string_view key);
    /// Logs the first write the disk refused (lastFailure_ says why); later ones only report false.
    void noteFailure();
    void finalizeStatements();

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    /// Keys whose state in memory differs from the disk's because a write failed.
    std::set<std::string, std::less<>> unsaved_;
    std::string lastFailure_;
    bool failureLogged_ = false;
};

} // namespace ludo::engine
