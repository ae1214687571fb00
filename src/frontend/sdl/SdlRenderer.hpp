// SdlRenderer: draws the engine's object tree (active scene, then the kept objects on top) with
// SDL's geometry renderer, so rotation, scale, tint, alpha, fills and rounded corners all come out of
// one textured-triangle path. Coordinates are canvas units (1080x1920, origin at the centre, y up);
// the window's logical size maps them to pixels with letterboxing.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

    enum class Redraw {
        Changed, ///< only the rectangles where the picture changed since the last render
        Full,    ///< the whole canvas
    };

    /// Brings the picture up to date with the tree (active scene, then the kept objects on top).
    /// With Changed, a still tree draws nothing, and on a renderer that keeps its picture between
    /// presents (the software one) only the rectangles of what moved, appeared, disappeared or
    /// changed order are drawn again; other renderers draw the whole canvas when anything changed.
    /// Returns whether anything was drawn; the caller presents. The pixels are those of a full draw.
    bool render(engine::Engine& engine, Redraw mode = Redraw::Changed);

    /// The rectangles (logical units) drawn by the last render(); the whole canvas after a full one.
    const std::vector<SDL_Rect>& drawnRects() const { return drawn_; }
    /// Whether the last render() drew the whole canvas.
    bool lastWasFull() const { return lastFull_; }
    /// Whether the renderer keeps its picture between presents, so that parts can be drawn again.
    bool keepsPicture() const { return keepsPicture_; }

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
        std::uint64_t generation = 0; ///< unique per texture made, so a reused address never passes for it
    };
    struct SpriteEntry {
        std::weak_ptr<const engine::Sprite> owner;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        float scale = 1; ///< pixels per canvas unit the vector art was rasterised at
        std::uint64_t generation = 0;
    };
    /// Window pixels per canvas unit: vector art is rasterised at the size it is shown.
    float outputScale() const;

    /// One textured triangle list of the frame, in draw order.
    struct Item {
        const void* id = nullptr; ///< the widget that made it
        SDL_Texture* texture = nullptr;
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        Clip clip;
        SDL_Rect bounds{};        ///< logical pixels it may touch (inside its clip)
        std::uint64_t digest = 0; ///< of everything that decides its pixels
        // Software renderer: a whole picture (or plain colour) standing upright is copied as a
        // rectangle, far faster than the per-pixel triangle path; a turned or mirrored rectangle is
        // drawn a triangle at a time.
        bool upright = false;
        SDL_FRect uprightRect{}; ///< logical units
        bool splitTriangles = false;
        // A whole picture turned about its centre (the start-up rays, a spinning ring): turned here
        // into a texture of its own, drawn with a plain copy. SDL's triangle path samples, tints and
        // blends each pixel through several calls and costs several times as much.
        bool turned = false;
        const engine::Sprite* sprite = nullptr; ///< the picture, for its pixels
    };
    struct Frame {
        std::vector<Item> items;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void clear() {
            items.clear();
            vertices.clear();
            indices.clear();
        }
    };

    /// Fills `frame_` with the tree's geometry.
    void build(engine::Engine& engine);
    void collect(engine::GameObject& o, Clip clip);
    void drawImage(const engine::Image& image, const engine::Affine2& world, const engine::Transform& t,
                   const Clip& clip);
    void drawText(const engine::Text& text, const engine::Affine2& world, const engine::Transform& t,
                  const Clip& clip);
    /// Adds the scratch geometry as an item of the frame.
    void emit(const void* id, SDL_Texture* tex, std::uint64_t texGeneration, const Clip& clip,
              const engine::Sprite* sprite = nullptr);
    /// Marks how the software renderer draws an item that is a rectangle on the screen.
    void classifyQuad(Item& item) const;
    void classifyTurned(Item& item) const;
    /// Draws a turned item from its own texture, turning the picture's pixels again when it moved.
    void drawTurned(const Item& item, const Frame& f);
    /// The picture's pixels (ARGB, the size of its texture), kept while pictures of it are turned.
    const std::vector<Uint32>* turnSource(const engine::Sprite* sprite, int& w, int& h);
    /// Where the frame differs from the previous one (logical rectangles, merged).
    void changedRects(std::vector<SDL_Rect>& out);
    void drawItems(const Frame& f, const SDL_Rect* area);
    struct TextureRef {
        SDL_Texture* texture = nullptr;
        std::uint64_t generation = 0;
    };
    TextureRef spriteTexture(const engine::SpritePtr& sprite);
    TextEntry* textTexture(const TextKey& key);
    void evict();

    SDL_Renderer* renderer_;
    SdlFonts fonts_;
    std::map<const engine::Sprite*, SpriteEntry> sprites_;
    struct TurnedEntry {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0; ///< window pixels it covers
        std::uint64_t digest = 0;       ///< of the item it shows
        std::uint64_t lastUsed = 0;
    };
    std::map<const void*, TurnedEntry> turned_; ///< by the widget
    struct TurnSource {
        std::vector<Uint32> argb;
        int w = 0, h = 0;
        std::uint64_t generation = 0; ///< of the texture it was made for
        std::uint64_t lastUsed = 0;
        /// How far from the centre, in texels, any pixel that is not fully transparent lies: a
        /// picture faded to nothing at its circle's edge (the rays) turns inside that circle.
        float reach = 0;
    };
    /// The circle a turned item's visible pixels stay in: centre and radius in logical units.
    std::optional<std::array<float, 3>> turnedCircle(const Item& item, const SDL_Vertex* v) const;
    std::map<const engine::Sprite*, TurnSource> turnSources_;
    std::map<TextKey, TextEntry> texts_;
    std::uint64_t frameNumber_ = 0;
    std::uint64_t generations_ = 0;
    bool keepsPicture_ = false;
    bool lastFull_ = false;
    Frame frame_, previous_;
    bool havePrevious_ = false;
    std::vector<SDL_Rect> drawn_;
    // Scratch buffers reused every frame so that an idle frame allocates nothing.
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::unordered_map<const void*, std::size_t> previousAt_;
    std::vector<std::uint8_t> matched_;
    std::vector<std::size_t> order_;
};

} // namespace ludo::frontend
