// JsonLinesAnalytics: the desktop's analytics, one JSON object per line appended to a file
// ("analytics.jsonl" in the data folder), for instance
//   {"time":1700000000000,"event":"Board","params":{"Online_Multiplayer":2}}
// The JSON text is made by SQLite's JSON functions, so texts are escaped by a proper writer.
#pragma once

#include <filesystem>

#include "engine/services/AnalyticsService.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace ludo::frontend {

class JsonLinesAnalytics final : public engine::AnalyticsService {
public:
    static constexpr const char* fileName = "analytics.jsonl";

    /// Appends to `dataDir`/analytics.jsonl, creating it when needed. When the file cannot be
    /// opened, events are dropped (one log line at start).
    explicit JsonLinesAnalytics(const std::filesystem::path& dataDir);
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;
    ~JsonLinesAnalytics() override;

    const std::filesystem::path& path() const { return path_; }

protected:
    void record(const engine::AnalyticsEvent& event) override;

private:
    std::filesystem::path path_;
    int fd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
};

} // namespace ludo::frontend
