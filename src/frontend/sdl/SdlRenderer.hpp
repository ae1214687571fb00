// SdlRenderer: draws the engine's object tree (active scene, then the kept objects on top) with
// SDL's geometry renderer, so rotation, scale, tint, alpha, fills and rounded corners all come out of
// one textured-triangle path. Coordinates are canvas units (1080x1920, origin at the centre, y up);
// the window's logical size maps them to pixels with letterboxing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"
#include "engine/resources/Sprite.hpp"
#include "frontend/sdl/SdlFonts.hpp"

namespace ludo::engine {
class Engine;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::frontend {

class SdlRenderer {
public:
    static constexpr float kCanvasWidth = 1080;
    static constexpr float kCanvasHeight = 1920;

    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Clears and draws every active object; the caller presents.
    void draw(engine::Engine& engine);

    /// A digest of everything draw() would put on screen (objects, transforms, widget state); equal
    /// digests mean an identical picture, so the window can skip redrawing a still screen.
    std::uint64_t signature(engine::Engine& engine) const;

    /// Canvas point of a window pixel (after the logical-size mapping SDL applies to mouse events).
    static engine::Vec2 toCanvas(float logicalX, float logicalY) {
        return {logicalX - kCanvasWidth / 2, kCanvasHeight / 2 - logicalY};
    }

private:
    struct Clip {
        bool on = false;
        SDL_Rect rect{};
    };
    struct TextKey {
        std::string text;
        std::string font;
        int size;
        bool bold;
        int wrapWidth;
        int align;
        auto operator<=>(const TextKey&) const = default;
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
    };
    struct SpriteEntry {
        std::weak_ptr<const engine::Sprite> owner;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        float scale = 1; ///< pixels per canvas unit the vector art was rasterised at
    };
    /// Window pixels per canvas unit: vector art is rasterised at the size it is shown.
    float outputScale() const;

    void drawObject(engine::GameObject& o, Clip clip);
    static void digest(const engine::GameObject& o, std::uint64_t& h);
    void drawImage(const engine::Image& image, const engine::Affine2& world, const engine::Transform& t);
    void drawText(const engine::Text& text, const engine::Affine2& world, const engine::Transform& t);
    SDL_Texture* spriteTexture(const engine::SpritePtr& sprite);
    TextEntry* textTexture(const TextKey& key);
    void submit(SDL_Texture* tex, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx);
    void evict();

    SDL_Renderer* renderer_;
    SdlFonts fonts_;
    std::map<const engine::Sprite*, SpriteEntry> sprites_;
    std::map<TextKey, TextEntry> texts_;
    std::uint64_t frame_ = 0;
    // Scratch buffers reused every frame so that an idle frame allocates nothing.
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
};

} // namespace ludo::frontend
