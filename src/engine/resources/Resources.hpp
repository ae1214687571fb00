// Resources: sprites by path ("Avtar/default-user", "Emoji/3"), as screens ask for them.
//
// A path is looked up among the sprites registered in memory first (tests, generated art), then as
// a picture file under the assets root: <root>/sprites/<path>.png (or .jpg, .jpeg; a path that
// already ends in one of these is first tried as it is). A <path>.svg gives a sprite without pixels
// whose `file` the window backend draws. Loaded sprites are cached, and so are misses,
// so a missing sprite costs one log line and one look at the disk, however often it is asked for.
// Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/resources/Sprite.hpp"

namespace ludo::engine {

class Resources {
public:
    Resources() = default;
    explicit Resources(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

    /// The process-wide resources the screens use; the app sets its root at start.
    static Resources& instance();

    /// Sets the assets folder (holding "sprites/") and forgets what was loaded from the old one.
    void setRoot(std::filesystem::path assetsRoot);
    const std::filesystem::path& root() const { return root_; }

    /// The sprite at `path`, or none when there is no such sprite (never a crash).
    SpritePtr sprite(std::string_view path);

    /// Makes `sprite` the answer for `path`, ahead of any file; none removes the registration.
    void registerSprite(std::string path, SpritePtr sprite);

    /// Forgets loaded files (and misses), so changed files are read again; registrations stay.
    void clearCache();

    /// Whether `path` is a usable resource path: relative, no "." or ".." parts, no backslashes.
    static bool validPath(std::string_view path);

private:
    SpritePtr load(std::string_view path) const;
    /// The width and height attributes of an SVG file's root element (left unchanged when absent).
    static void readSvgSize(const std::filesystem::path& file, int& width, int& height);

    std::filesystem::path root_;
    std::map<std::string, SpritePtr, std::less<>> registered_;
    std::map<std::string, SpritePtr, std::less<>> cache_; ///< null values are remembered misses
};

} // namespace ludo::engine
