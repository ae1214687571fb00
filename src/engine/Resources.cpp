/*
 * Finds sprites by relative path, first among registered ones, then in the cache, then on disk
 * under the root's sprites folder. Loading validates the path before touching the disk, tries
 * picture files and falls back to SVG. Lookup results are cached, including failures.
 */
#include "engine/Resources.hpp"

#include <array>
#include <system_error>

#include "engine/ImageDecoder.hpp"
#include "engine/Log.hpp"

namespace ludo::engine {
namespace {

constexpr std::array<std::string_view, 3> extensions{".png", ".jpg", ".jpeg"};

bool hasPictureExtension(std::string_view path) {
    // The comparison is case-sensitive, and a bare ".png" does not count because a name must
    // precede the extension.
    for (auto ext : extensions)
        if (path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext) return true;
    return false;
}

} // namespace

Resources& Resources::instance() {
    static Resources resources;
    return resources;
}

void Resources::setRoot(std::filesystem::path assetsRoot) {
    root_ = std::move(assetsRoot);
    // Cached sprites belong to the old root; registered ones are independent of it and stay.
    cache_.clear();
}

bool Resources::validPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Checks each part between slashes. For "a//b" the second part starts and ends at 2, so it is
    // empty and refused; ".." is refused because it could lead out of the sprites folder. After
    // the last part, start is size + 1, which ends the loop.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

SpritePtr Resources::sprite(std::string_view path) {
    if (const auto it = registered_.find(path); it != registered_.end()) return it->second;
    if (const auto it = cache_.find(path); it != cache_.end()) return it->second;
    auto loaded = load(path);
    // A null result is stored too, so a missing sprite is searched for and warned about once,
    // until the cache is cleared.
    cache_.emplace(std::string(path), loaded);
    return loaded;
}

SpritePtr Resources::load(std::string_view path) const {
    if (!validPath(path)) {
        Log::warn("Sprite path \"{}\" is not a relative resource path; showing none", path);
        return nullptr;
    }
    const auto base = root_ / "sprites";
    std::error_code ec;
    // The decoder logs a broken file itself.
    auto tryFile = [&](const std::filesystem::path& file) {
        return ImageDecoder::decodeFile(file, std::string(path));
    };
    if (hasPictureExtension(path)) {
        const auto file = base / std::string(path);
        if (std::filesystem::is_regular_file(file, ec)) return tryFile(file);
    }
    for (auto ext : extensions) {
        auto file = base / std::string(path);
        // Appends rather than replaces, so "dice.v2" becomes "dice.v2.png". The first file that
        // exists decides the result, even if decoding it fails.
        file += std::string(ext);
        if (std::filesystem::is_regular_file(file, ec)) return tryFile(file);
    }
    // Vector art is drawn by the window backend from the file itself.
    auto svg = base / std::string(path);
    svg += ".svg";
    if (std::filesystem::is_regular_file(svg, ec)) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = std::string(path);
        sprite->file = svg.string();
        return sprite;
    }
    Log::warn("Sprite \"{}\" not found under {}; showing none", path, base.string());
    return nullptr;
}

void Resources::registerSprite(std::string path, SpritePtr sprite) {
    // Registering null removes the override, so the path is looked up in the cache or on disk
    // again.
    if (!sprite) {
        registered_.erase(path);
        return;
    }
    registered_[std::move(path)] = std::move(sprite);
}

void Resources::clearCache() {
    cache_.clear();
}

} // namespace ludo::engine
