/*
 * Answers a sprite request from the registered sprites first, then from the cache, and only then
 * from disk, storing the disk result even when it is null. Loading checks the path before touching
 * the file system, then tries bitmap files and last an SVG, of which only the size is read.
 * Registrations live apart from the cache, so clearing the cache or changing the root leaves them
 * in place.
 */
#include "engine/resources/Resources.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

#include <array>
#include <system_error>

#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"

namespace ludo::engine {
namespace {

constexpr std::array<std::string_view, 3> extensions{".png", ".jpg", ".jpeg"};

bool hasPictureExtension(std::string_view path) {
    // The comparison is case-sensitive, and a path that is nothing but an extension does not
    // count.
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
    cache_.clear();
}

bool Resources::validPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        // A missing slash gives npos, which min turns into the path's length, so the last part is
        // checked too; "a/../b" fails at its second part.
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
        // Appended rather than replaced, so a dot in the name survives: "v1.2" becomes "v1.2.png".
        file += std::string(ext);
        // The first file that exists decides: if it fails to decode, the result is null and later
        // extensions are not tried.
        if (std::filesystem::is_regular_file(file, ec)) return tryFile(file);
    }
    // Vector art is drawn by the window backend from the file itself.
    auto svg = base / std::string(path);
    svg += ".svg";
    if (std::filesystem::is_regular_file(svg, ec)) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = std::string(path);
        sprite->file = svg.string();
        readSvgSize(svg, sprite->width, sprite->height);
        return sprite;
    }
    Log::warn("Sprite \"{}\" not found under {}; showing none", path, base.string());
    return nullptr;
}

void Resources::readSvgSize(const std::filesystem::path& file, int& width, int& height) {
    // The root element's width and height (in pixels) give the picture's natural size.
    std::ifstream in(file, std::ios::binary);
    // Only the first 1024 bytes are searched; a root element that starts later leaves the size as
    // it was.
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const auto open = head.find("<svg");
    if (open == std::string::npos) return;
    const auto close = head.find('>', open);
    const std::string tag = head.substr(open, close == std::string::npos ? std::string::npos : close - open);
    auto number = [&](const char* attr) {
        // The leading space keeps "stroke-width" from matching "width".
        const std::string key = std::string(" ") + attr + "=\"";
        const auto at = tag.find(key);
        if (at == std::string::npos) return 0;
        int v = 0;
        // Reading stops at the first non-digit, so "24.5px" gives 24; the cap at each step keeps a
        // long run of digits from overflowing.
        for (std::size_t i = at + key.size();
             i < tag.size() && std::isdigit(static_cast<unsigned char>(tag[i])); ++i)
            v = std::min(v * 10 + (tag[i] - '0'), 16384);
        return v;
    };
    width = number("width");
    height = number("height");
}

void Resources::registerSprite(std::string path, SpritePtr sprite) {
    if (!sprite) {
        // With the registration gone, the path is answered from the cache or the disk again.
        registered_.erase(path);
        return;
    }
    registered_[std::move(path)] = std::move(sprite);
}

void Resources::clearCache() {
    cache_.clear();
}

} // namespace ludo::engine
