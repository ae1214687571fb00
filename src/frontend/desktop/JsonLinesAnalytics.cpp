/*
 * Turns each analytics event into one JSON line and appends it to a file. The constructor opens
 * the file and prepares a single SELECT on an in-memory SQLite database, which stores nothing and
 * serves only to build JSON. record() binds the event's values, steps the statement, copies the
 * text and writes it. A negative fd_ means recording is off.
 */
#include "frontend/desktop/JsonLinesAnalytics.hpp"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

#include <sqlite3.h>

#include "engine/core/Log.hpp"

namespace ludo::frontend {

JsonLinesAnalytics::JsonLinesAnalytics(const std::filesystem::path& dataDir) : path_(dataDir / fileName) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // O_NOFOLLOW makes the open fail if the file itself is a symlink. Mode 0600 applies only when
    // the file is created.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        engine::Log::warn("Analytics: cannot open {}: {}; events are dropped", path_.string(),
                          std::error_code(errno, std::generic_category()).message());
        return;
    }
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the
    // same time. An unbound ?3 is NULL and selects the form without "params".
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "SELECT CASE WHEN ?3 IS NULL THEN json_object('time', ?1, 'event', ?2) "
                           "ELSE json_object('time', ?1, 'event', ?2, 'params', json_object(?3, ?4)) END",
                           -1, &line_, nullptr) != SQLITE_OK) {
        engine::Log::warn("Analytics: cannot prepare the JSON writer: {}",
                          db_ ? sqlite3_errmsg(db_) : "no memory");
        ::close(fd_);
        // Switches record() off, so it never uses a missing statement. The destructor still
        // releases whatever db_ and line_ hold.
        fd_ = -1;
    }
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (line_) sqlite3_finalize(line_);
    if (db_) sqlite3_close_v2(db_);
    if (fd_ >= 0) ::close(fd_);
}

void JsonLinesAnalytics::record(const engine::AnalyticsEvent& event) {
    if (fd_ < 0) return;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    sqlite3_bind_int64(line_, 1, now);
    sqlite3_bind_text(line_, 2, event.name.data(), static_cast<int>(event.name.size()), SQLITE_TRANSIENT);
    // An event with neither value leaves ?3 unbound and gives only time and event. If both are
    // set, the number wins; it is bound as an integer and so appears without quotes.
    if (event.number || event.text) {
        sqlite3_bind_text(line_, 3, event.parameter.data(), static_cast<int>(event.parameter.size()),
                          SQLITE_TRANSIENT);
        if (event.number)
            sqlite3_bind_int64(line_, 4, *event.number);
        else
            sqlite3_bind_text(line_, 4, event.text->data(), static_cast<int>(event.text->size()),
                              SQLITE_TRANSIENT);
    }
    std::string line;
    // The SELECT gives exactly one row. Its text belongs to SQLite and ends with the reset below,
    // so it is copied first.
    if (sqlite3_step(line_) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(line_, 0));
        if (text) line.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(line_, 0)));
    }
    sqlite3_reset(line_);
    // A reset keeps the bindings. Without this, an event without a value would repeat the previous
    // event's params.
    sqlite3_clear_bindings(line_);
    if (line.empty()) {
        engine::Log::warn("Analytics: could not write event {}", event.name);
        return;
    }
    line += '\n';
    // One write per line, so lines of two writers never interleave.
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        engine::Log::warn("Analytics: could not append event {} to {}", event.name, path_.string());
}

} // namespace ludo::frontend
