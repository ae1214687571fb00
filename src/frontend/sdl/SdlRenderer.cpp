/*
 * Turns the engine's scene tree into a flat list of triangles each frame and draws the parts that
 * differ from the frame before. render() drives it: build() walks the active scene, then the kept
 * one; drawImage() and drawText() fill the shared scratch verts_ and indices_; emit() turns those
 * into an Item with bounds and a digest. changedRects() then compares frame_ with previous_,
 * drawItems() paints, and the two frames are swapped. Textures are cached across frames, stamped
 * with frameNumber_ on use and released by evict(). Items in previous_ may name textures already
 * destroyed, so that frame is for comparing and not for drawing.
 */
#include "frontend/sdl/SdlRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include <SDL_image.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/sdl/SvgRaster.hpp"

namespace ludo::frontend {

using engine::Affine2;
using engine::Color;
using engine::FillMethod;
using engine::Vec2;

namespace {

// The age is tested on every 120th frame, so a texture goes between 601 and 720 frames after its
// last use.
constexpr std::uint64_t kEvictAfterFrames = 600; // textures unused for ~10 s are released

// Clamping comes before rounding because a value beyond 0 to 1 would wrap in eight bits. A channel
// of 0.5 gives 127.5 and rounds to 128.
SDL_Color toSdl(Color c) {
    auto u8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

// Canvas (y up, centre origin) -> logical window units (y down, top-left origin).
SDL_FPoint toLogical(Vec2 p) {
    // The canvas centre (0, 0) lands in the middle of the window, and the canvas point (-width/2,
    // height/2) lands on (0, 0). Flipping y also reverses the sense of rotation, which
    // classifyTurned() has to allow for.
    return {p.x + SdlRenderer::kCanvasWidth / 2, SdlRenderer::kCanvasHeight / 2 - p.y};
}

// A rectangle in an object's own space, before its world matrix: y points up and the origin is the
// object's pivot.
struct LocalRect {
    float left, bottom, width, height;
};

// The pivot is a fraction of the size, so a 100 by 40 object with pivot (0.5, 0.5) gets left -50
// and bottom -20, and one with pivot (0, 0) starts at the origin.
LocalRect rectOf(const engine::Transform& t) {
    return {-t.pivot.x * t.sizeDelta.x, -t.pivot.y * t.sizeDelta.y, t.sizeDelta.x, t.sizeDelta.y};
}

// Gives the upright box around a transformed rectangle in logical units. All four corners are
// transformed because under a rotation any of them can be the outermost; a turned viewport
// therefore clips to its bounding box, not to its slanted edges.
SDL_Rect boundsOf(const Affine2& world, const LocalRect& r) {
    const Vec2 corners[4] = {{r.left, r.bottom},
                             {r.left + r.width, r.bottom},
                             {r.left, r.bottom + r.height},
                             {r.left + r.width, r.bottom + r.height}};
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (auto c : corners) {
        const SDL_FPoint p = toLogical(world.apply(c));
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
            static_cast<int>(std::ceil(maxX - minX)), static_cast<int>(std::ceil(maxY - minY))};
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    // Without an overlap the result has no size but is still a rectangle. A clip built from it
    // stays switched on and hides what it covers, since drawItems() skips items whose clip is
    // empty.
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

// Adds a vertex at local point p; uv from the place of p inside the uv rectangle `r`.
void push(std::vector<SDL_Vertex>& v, const Affine2& world, Vec2 p, const LocalRect& r, SDL_Color col) {
    const SDL_FPoint pos = toLogical(world.apply(p));
    // Coordinates are measured against the full rectangle r even when p belongs to a part of it,
    // so a half-filled image shows half of its picture instead of the whole picture squeezed. A
    // rectangle without width or height gets 0 here instead of a division by zero.
    const float u = r.width != 0 ? (p.x - r.left) / r.width : 0;
    // Texture rows run downwards while local y runs upwards, so the bottom edge gets 1 and the top
    // edge 0.
    const float w = r.height != 0 ? 1.0f - (p.y - r.bottom) / r.height : 0;
    v.push_back({pos, col, {u, w}});
}

// Point on the border of rectangle r seen from its centre at angle a (radians, 0 = right, ccw).
Vec2 borderPoint(const LocalRect& r, float a) {
    const float hw = r.width / 2, hh = r.height / 2;
    const float cx = r.left + hw, cy = r.bottom + hh;
    const float c = std::cos(a), s = std::sin(a);
    // The ray from the centre is stretched until it meets the nearer pair of sides. For a 200 by
    // 100 rectangle at 45 degrees the side limits are about 141.4 and 70.7; the smaller wins and
    // the point is (50, 50) from the centre. The two tests leave out a pair of sides the ray runs
    // parallel to, which would divide by nearly zero.
    float t = 1e9f;
    if (std::abs(c) > 1e-6f) t = std::min(t, hw / std::abs(c));
    if (std::abs(s) > 1e-6f) t = std::min(t, hh / std::abs(s));
    return {cx + c * t, cy + s * t};
}

} // namespace

// The renderer is borrowed: the destructor releases the cached textures but not the renderer,
// which must outlive this object because those textures belong to it. If the renderer cannot be
// queried, keepsPicture_ is false and every drawn frame is a full one.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    // The software renderer draws into the window's own surface, which stays as it is between
    // presents; a GL back buffer does not.
    keepsPicture_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [k, e] : turned_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : sprites_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

namespace {
// Folds n raw bytes into the running hash h. The order of calls matters, so the same values mixed
// in another order give another digest.
inline void mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull; // FNV-1a
}
// Hashes the bytes of the object as they lie in memory, so it suits plain values without padding,
// such as the integers, flags and SDL_Rect passed to it here. Padding bytes could make equal
// values hash differently.
template <class T> inline void mix(std::uint64_t& h, const T& v) {
    mix(h, &v, sizeof v);
}

constexpr SDL_Rect kCanvas{0, 0, static_cast<int>(SdlRenderer::kCanvasWidth),
                           static_cast<int>(SdlRenderer::kCanvasHeight)};

// Rectangles that merely touch do not overlap: one covering x 0 to 10 and another starting at x 10
// share no pixel. An empty rectangle overlaps nothing.
bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}

// Widened before multiplying so that large rectangles, and the sums render() makes of them, do not
// overflow an int. Negative sizes count as zero.
long long area(const SDL_Rect& r) {
    return static_cast<long long>(std::max(0, r.w)) * std::max(0, r.h);
}

// The smallest rectangle around both, which can take in pixels that neither of them covered.
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    SDL_UnionRect(&a, &b, &out);
    return out;
}
} // namespace

namespace {
// Pixels held in memory win over the file, so a sprite with rgba data is not vector art whatever
// its file is called. The ending is compared exactly, in lower case, and the declared size must be
// positive because rasterSize() scales it.
bool isVectorFile(const engine::Sprite& sprite) {
    return sprite.rgba.empty() && sprite.width > 0 && sprite.height > 0 && sprite.file.size() > 4 &&
           sprite.file.compare(sprite.file.size() - 4, 4, ".svg") == 0;
}

// The pixel size vector art is rasterised at for this scale.
std::pair<int, int> rasterSize(const engine::Sprite& sprite, float scale) {
    // Rounded up and at least one pixel, so a tiny scale cannot give an empty surface. A sprite 33
    // wide at scale 1.5 is 49.5 and becomes 50.
    return {std::max(1, static_cast<int>(std::ceil(static_cast<float>(sprite.width) * scale))),
            std::max(1, static_cast<int>(std::ceil(static_cast<float>(sprite.height) * scale)))};
}

SDL_Surface* rasteriseFile(const std::string& file, int w, int h) {
    std::ifstream in(file, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators read past the stream's own state, so what shows here is a failed open.
    // An empty file gets through and reaches rasteriseSvg() as an empty document.
    if (!in.good() && !in.eof()) return nullptr;
    return rasteriseSvg(document, w, h);
}
} // namespace

// Collects this frame's items in painting order without drawing them. The kept scene is walked
// last and so lies above the active one, and a missing active scene is simply left out.
void SdlRenderer::build(engine::Engine& engine) {
    frame_.clear();
    if (auto* scene = engine.scenes().activeScene())
        for (auto& root : scene->roots())
            collect(*root, {});
    for (auto& root : engine.scenes().keptScene().roots())
        collect(*root, {});
}

void SdlRenderer::collect(engine::GameObject& o, Clip clip) {
    // An inactive object hides its whole subtree, while a disabled component further down hides
    // just itself.
    if (!o.activeSelf()) return;
    const engine::Transform& t = o.transform();
    const Affine2 world = t.worldMatrix();
    // An object's own pictures go in before its children's, so children are painted over their
    // parent. They also take the clip handed down from above, which means a viewport's own
    // background is not cut by the viewport.
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const engine::Image*>(c.get()))
            drawImage(*img, world, t, clip);
        else if (auto* txt = dynamic_cast<const engine::Text*>(c.get()))
            drawText(*txt, world, t, clip);
    }

    // A scroll view's viewport clips everything inside it.
    bool clipsChildren = false;
    // The viewport may be the object that carries the ScrollRect or a direct child of it; both
    // arrangements are recognised, the second by asking the parent.
    if (auto* sr = o.getComponent<engine::ScrollRect>(); sr && &sr->viewport() == &o) clipsChildren = true;
    if (auto* p = o.parent())
        if (auto* psr = p->getComponent<engine::ScrollRect>(); psr && &psr->viewport() == &o)
            clipsChildren = true;
    Clip inner = clip;
    if (clipsChildren) {
        const SDL_Rect mine = boundsOf(world, rectOf(t));
        // Nested viewports are intersected, so a clip can shrink on the way down the tree but not
        // grow. Siblings are unaffected because the clip is passed by value.
        inner.rect = clip.on ? intersect(clip.rect, mine) : mine;
        inner.on = true;
    }
    for (std::size_t i = 0; i < o.childCount(); ++i)
        collect(*o.child(i), inner);
}

// Closes the geometry now in verts_ and indices_ into one Item and appends it to frame_. The
// indices stay relative to the item's first vertex, so drawItems() has to offset the vertex
// pointer. The id ties the item to its counterpart in the previous frame.
void SdlRenderer::emit(const void* id, SDL_Texture* tex, std::uint64_t texGeneration, const Clip& clip,
                       const engine::Sprite* sprite) {
    if (verts_.empty()) return;
    Item item;
    item.id = id;
    item.texture = tex;
    item.sprite = sprite;
    item.clip = clip;
    item.firstVertex = static_cast<std::uint32_t>(frame_.vertices.size());
    item.vertexCount = static_cast<std::uint32_t>(verts_.size());
    item.firstIndex = static_cast<std::uint32_t>(frame_.indices.size());
    item.indexCount = static_cast<std::uint32_t>(indices_.size());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const SDL_Vertex& v : verts_) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // One logical unit more on every side covers the pixels a rasteriser touches at the edges.
    const int x0 = static_cast<int>(std::floor(minX)) - 1, y0 = static_cast<int>(std::floor(minY)) - 1;
    // With x from 10.2 to 20.5 the box runs from 9 to 22, a width of 13.
    const int x1 = static_cast<int>(std::ceil(maxX)) + 1, y1 = static_cast<int>(std::ceil(maxY)) + 1;
    item.bounds = {x0, y0, x1 - x0, y1 - y0};
    if (clip.on) item.bounds = intersect(item.bounds, clip.rect);
    std::uint64_t h = 1469598103934665603ull;
    // The generation stands for the texture, not its address: a new texture may be created at the
    // address of a destroyed one, and the change would then go unseen.
    mix(h, texGeneration);
    mix(h, clip.on);
    // A clip that moves changes what is visible even when the vertices stay put, so it is part of
    // the digest. The rectangle of a clip that is off has no effect and is left out.
    if (clip.on) mix(h, clip.rect);
    mix(h, verts_.data(), verts_.size() * sizeof(SDL_Vertex));
    mix(h, indices_.data(), indices_.size() * sizeof(int));
    item.digest = h;
    // Must run after the bounds are set, since classifyTurned() narrows them, and while verts_ and
    // indices_ still hold this item. On other renderers the flags are not worked out here and the
    // item goes the plain triangle way.
    if (keepsPicture_) classifyQuad(item);
    frame_.vertices.insert(frame_.vertices.end(), verts_.begin(), verts_.end());
    frame_.indices.insert(frame_.indices.end(), indices_.begin(), indices_.end());
    frame_.items.push_back(item);
}

// Marks a slanted picture for drawTurned(). Items without a sprite, with a cropped texture or with
// mirrored corners stay on the triangle path.
void SdlRenderer::classifyTurned(Item& item) const {
    // The whole texture on corners bottom-left, bottom-right, top-right, top-left, unmirrored.
    if (!item.texture || !item.sprite) return;
    const SDL_Vertex* v = verts_.data();
    static constexpr float kTex[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        if (v[i].tex_coord.x != kTex[i][0] || v[i].tex_coord.y != kTex[i][1]) return;
    const float ax = v[1].position.x - v[0].position.x, ay = v[1].position.y - v[0].position.y;
    const float ux = v[3].position.x - v[0].position.x, uy = v[3].position.y - v[0].position.y;
    // On screen (y down) the picture's up is a quarter turn anticlockwise from its along.
    if (ax * uy - ay * ux >= 0) return;
    item.turned = true;
    // Once its pixels are known, only the circle they stay in can change as it turns.
    if (const auto circle = turnedCircle(item, v)) {
        const auto [cx, cy, r] = *circle;
        const int x0 = static_cast<int>(std::floor(cx - r)) - 1,
                  y0 = static_cast<int>(std::floor(cy - r)) - 1;
        const int x1 = static_cast<int>(std::ceil(cx + r)) + 1, y1 = static_cast<int>(std::ceil(cy + r)) + 1;
        item.bounds = intersect(item.bounds, SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
}

// Centre x, centre y and radius, in logical units, of the circle round the picture's visible
// texels. There is none until turnSource() has made a pixel copy for the sprite texture's present
// generation, so the first drawing of a picture uses its full bounds.
std::optional<std::array<float, 3>> SdlRenderer::turnedCircle(const Item& item, const SDL_Vertex* v) const {
    const auto held = sprites_.find(item.sprite);
    const auto src = turnSources_.find(item.sprite);
    if (held == sprites_.end() || src == turnSources_.end() ||
        src->second.generation != held->second.generation || src->second.argb.empty())
        return std::nullopt;
    const float along = std::hypot(v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y);
    const float up = std::hypot(v[3].position.x - v[0].position.x, v[3].position.y - v[0].position.y);
    // Logical units per texel, the larger of the two directions so that an uneven stretch is not
    // underestimated. A picture 100 texels wide drawn 50 units wide gives 0.5, and a reach of 40
    // texels then becomes a radius of 20. The midpoint of a diagonal serves as the centre.
    const float perTexel =
        std::max(along / static_cast<float>(src->second.w), up / static_cast<float>(src->second.h));
    return std::array<float, 3>{(v[0].position.x + v[2].position.x) / 2,
                                (v[0].position.y + v[2].position.y) / 2, src->second.reach * perTexel};
}

void SdlRenderer::classifyQuad(Item& item) const {
    // SDL's software renderer takes any two triangles forming an upright rectangle in one colour for a
    // plain copy of the texture's rectangle: fast, but it drops a quarter turn or a mirror that the
    // texture coordinates carry, and its stretching copies start their steps where a clip cuts them.
    // So this picks, for such quads, between an exact copy made here and the triangle path.
    if (item.vertexCount != 4 || item.indexCount != 6) return;
    const SDL_Vertex* v = verts_.data();
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (!std::equal(indices_.begin(), indices_.end(), kQuad)) return;
    // One colour for the whole quad is needed because the copy and fill calls in drawItems() take
    // a single colour, which they read from the first vertex.
    for (int i = 1; i < 4; ++i) {
        const SDL_Color a = v[i].color, b = v[0].color;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return;
    }
    // Corners bottom-left, bottom-right, top-right, top-left: upright when the edges are level and plumb.
    const bool level = v[0].position.y == v[1].position.y && v[2].position.y == v[3].position.y &&
                       v[0].position.x == v[3].position.x && v[1].position.x == v[2].position.x;
    // The same corners after a quarter turn: what was the bottom edge now runs straight up or
    // down. The comparisons are exact, so a quad that is even slightly off goes to
    // classifyTurned().
    const bool quarter = v[0].position.x == v[1].position.x && v[2].position.x == v[3].position.x &&
                         v[0].position.y == v[3].position.y && v[1].position.y == v[2].position.y;
    if (!level && !quarter) {
        classifyTurned(item);
        return;
    }
    // Without a texture there is no direction to lose, so mirrored and quarter-turned blocks can
    // be filled as well; taking minimum and maximum puts their corners in order.
    if (!item.texture) {
        const float x0 = std::min(v[0].position.x, v[2].position.x),
                    x1 = std::max(v[0].position.x, v[2].position.x);
        const float y0 = std::min(v[0].position.y, v[2].position.y),
                    y1 = std::max(v[0].position.y, v[2].position.y);
        item.upright = true;
        item.uprightRect = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    // Facing the viewer the right way up: left to right, bottom below top, texture alike.
    const bool straight = level && v[0].position.x < v[1].position.x && v[0].position.y > v[3].position.y &&
                          v[0].tex_coord.x < v[1].tex_coord.x && v[0].tex_coord.y > v[3].tex_coord.y &&
                          v[0].tex_coord.x == v[3].tex_coord.x && v[0].tex_coord.y == v[1].tex_coord.y;
    // What gets here is upright in outline but mirrored or quarter-turned in its content, so
    // drawItems() has to send its triangles one by one.
    if (!straight) {
        item.splitTriangles = true;
        return;
    }
    // The whole texture at one texel per window pixel, on the pixel grid: copied exactly here.
    const bool whole =
        v[0].tex_coord.x == 0 && v[0].tex_coord.y == 1 && v[2].tex_coord.x == 1 && v[2].tex_coord.y == 0;
    // A cropped picture, such as a partly filled bar or truncated text, cannot use the copy, which
    // takes the whole texture.
    if (!whole) return;
    const float x0 = v[0].position.x, y0 = v[3].position.y, w = v[1].position.x - x0,
                h = v[0].position.y - y0;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    int tw = 0, th = 0;
    if (SDL_QueryTexture(item.texture, nullptr, nullptr, &tw, &th) != 0) return;
    // Positions are tested in window pixels with a thousandth of a pixel to spare for float error.
    // An edge at 10.5 units is on the grid at scale 2 (pixel 21) but not at scale 1.
    auto onGrid = [](float f) { return std::abs(f - std::round(f)) < 1e-3f; };
    if (!onGrid(x0 * sx) || !onGrid(y0 * sy) || !onGrid(w * sx) || !onGrid(h * sy) ||
        std::lround(w * sx) != tw || std::lround(h * sy) != th)
        return;
    item.upright = true;
    // Kept in logical units, because SDL applies the render scale again when it draws.
    item.uprightRect = {x0, y0, w, h};
}

// Fills out with the canvas areas where this frame can look different from the previous one. The
// result may be empty, and its rectangles do not overlap.
void SdlRenderer::changedRects(std::vector<SDL_Rect>& out) {
    out.clear();
    auto add = [&](SDL_Rect r) {
        // A margin for the rounding between logical units and window pixels.
        r = intersect({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, kCanvas);
        if (r.w > 0 && r.h > 0) out.push_back(r);
    };
    previousAt_.clear();
    for (std::size_t j = 0; j < previous_.items.size(); ++j)
        previousAt_.emplace(previous_.items[j].id, j);
    // Each earlier item can be matched once. A second item with the same id counts as new, and
    // whatever stays unmatched at the end has disappeared.
    matched_.assign(previous_.items.size(), 0);
    // An item is drawn again when it is new, changed, or now drawn before one it used to follow (its
    // index in the previous frame is below that of an unchanged item drawn before it now).
    std::size_t highest = 0;
    bool any = false;
    for (const Item& item : frame_.items) {
        auto it = previousAt_.find(item.id);
        if (it == previousAt_.end() || matched_[it->second]) {
            add(item.bounds);
            continue;
        }
        const std::size_t j = it->second;
        matched_[j] = 1;
        const Item& before = previous_.items[j];
        if (before.digest != item.digest) {
            // Both places are needed: the old one to uncover what lay beneath, the new one to show
            // the item.
            add(before.bounds);
            add(item.bounds);
            continue;
        }
        // With A, B, C before and B, C, A now, B and C raise highest to 2 and A, at index 0, is
        // painted again. Its own area is enough, since the order changed just where A meets the
        // others. Such an item does not raise highest.
        if (any && j < highest) {
            add(item.bounds);
            continue;
        }
        highest = std::max(highest, j);
        any = true;
    }
    for (std::size_t j = 0; j < previous_.items.size(); ++j)
        if (!matched_[j]) add(previous_.items[j].bounds);

    // Overlapping rectangles are joined, so that no pixel is drawn twice in a frame.
    for (bool joined = true; joined;) {
        joined = false;
        // The search starts over after each join, because the larger rectangle may now reach one
        // that was already passed. Every join removes a rectangle, so the loop ends.
        for (std::size_t i = 0; i < out.size() && !joined; ++i)
            for (std::size_t k = i + 1; k < out.size(); ++k)
                if (overlaps(out[i], out[k])) {
                    out[i] = unite(out[i], out[k]);
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
                    joined = true;
                    break;
                }
    }
}

// Paints a frame's items in order, either whole or, when area is given, cut to that rectangle. The
// clip is set for each item because the one before may have left another, and it is cleared at the
// end.
void SdlRenderer::drawItems(const Frame& f, const SDL_Rect* area) {
    for (const Item& item : f.items) {
        SDL_Rect clip{};
        if (area) {
            if (!overlaps(item.bounds, *area)) continue;
            // The item's own clip still holds inside the area being repainted; with the area
            // alone, scrolled content would spill out of its viewport.
            clip = item.clip.on ? intersect(item.clip.rect, *area) : *area;
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &clip);
        } else if (item.clip.on) {
            if (item.clip.rect.w <= 0 || item.clip.rect.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &item.clip.rect);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        if (item.upright) {
            const SDL_Color c = f.vertices[item.firstVertex].color;
            if (item.texture) {
                SDL_SetTextureColorMod(item.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(item.texture, c.a);
                SDL_RenderCopyF(renderer_, item.texture, nullptr, &item.uprightRect);
                // Several items can share one sprite texture, so the tint is taken off again and
                // does not leak into the next use.
                SDL_SetTextureColorMod(item.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(item.texture, 255);
            } else {
                SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(renderer_, &item.uprightRect);
            }
            continue;
        }
        if (item.turned) {
            drawTurned(item, f);
            continue;
        }
        if (item.splitTriangles) {
            // One triangle a call: the pair would be taken for a plain copy.
            for (std::uint32_t k = 0; k < item.indexCount; k += 3)
                SDL_RenderGeometry(renderer_, item.texture, f.vertices.data() + item.firstVertex,
                                   static_cast<int>(item.vertexCount), f.indices.data() + item.firstIndex + k,
                                   3);
            continue;
        }
        SDL_RenderGeometry(renderer_, item.texture, f.vertices.data() + item.firstVertex,
                           static_cast<int>(item.vertexCount), f.indices.data() + item.firstIndex,
                           static_cast<int>(item.indexCount));
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Returns whether anything was drawn; false means the picture already shown is still right. Every
// frame is built in full, and the saving lies in the drawing. Without an earlier frame to compare
// with, everything is drawn.
bool SdlRenderer::render(engine::Engine& engine, Redraw mode) {
    ++frameNumber_;
    build(engine);
    bool full = mode == Redraw::Full || !havePrevious_;
    if (!full) {
        changedRects(drawn_);
        if (drawn_.empty()) {
            // Nothing changed: the picture on screen is this frame's already.
            lastFull_ = false;
            // The items match the previous ones, but the swap still makes the frame just built the
            // reference for the next call, with its current bounds and texture pointers.
            std::swap(frame_, previous_);
            if (frameNumber_ % 120 == 0) evict();
            return false;
        }
        long long changed = 0;
        for (const SDL_Rect& r : drawn_)
            changed += area(r);
        // Past three quarters of the canvas, one pass over everything is cheaper than clipped ones.
        full = !keepsPicture_ || changed * 4 > area(kCanvas) * 3;
    }
    if (full) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        drawItems(frame_, nullptr);
        // drawn_ reports the whole canvas here, so that it matches what was painted whichever way
        // was taken.
        drawn_.assign(1, kCanvas);
    } else {
        for (const SDL_Rect& r : drawn_) {
            SDL_RenderSetClipRect(renderer_, &r);
            // The area is wiped to opaque black without blending, then rebuilt from the bottom
            // item up. Blending must be back on before drawItems(), because translucent blocks are
            // filled with the draw blend mode. Without the wipe, translucent items would build up
            // over their old picture.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            drawItems(frame_, &r);
        }
    }
    lastFull_ = full;
    std::swap(frame_, previous_);
    havePrevious_ = true;
    // Eviction waits until the frame is drawn, when the sprite and text textures it used carry the
    // present frame number.
    if (frameNumber_ % 120 == 0) evict();
    return true;
}

// Builds one image's geometry and emits it as one item. An image without a sprite becomes a block
// of its colour. The shape is chosen in order: partial straight fill, partial radial fill, rounded
// corners, plain quad; so corner radii take effect at full fill.
void SdlRenderer::drawImage(const engine::Image& image, const Affine2& world, const engine::Transform& t,
                            const Clip& clip) {
    const Color colour = image.drawColor();
    if (colour.a <= 0.0f) return;
    const SDL_Color col = toSdl(colour);
    const TextureRef tex = image.sprite ? spriteTexture(image.sprite) : TextureRef{};
    if (image.sprite && !tex.texture) return; // a sprite that cannot be shown draws nothing, not a block

    LocalRect r = rectOf(t);
    if (image.preserveAspect && image.sprite && image.sprite->width > 0 && image.sprite->height > 0) {
        const float aspect =
            static_cast<float>(image.sprite->width) / static_cast<float>(image.sprite->height);
        // The largest rectangle of the sprite's proportions that fits, centred. A square sprite in
        // a 200 by 100 box gets 100 by 100 with 50 left free on either side.
        const float w = std::min(r.width, r.height * aspect), h = w / aspect;
        r = {r.left + (r.width - w) / 2, r.bottom + (r.height - h) / 2, w, h};
    }
    const float fill = std::clamp(image.fillAmount(), 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    verts_.clear();
    indices_.clear();

    // The corner order (bottom-left, bottom-right, top-right, top-left) and the index list are
    // what classifyQuad() and classifyTurned() test for. Changing either here would send the quads
    // down the slower or wrong path.
    auto quad = [&](const LocalRect& q) {
        push(verts_, world, {q.left, q.bottom}, r, col);
        push(verts_, world, {q.left + q.width, q.bottom}, r, col);
        push(verts_, world, {q.left + q.width, q.bottom + q.height}, r, col);
        push(verts_, world, {q.left, q.bottom + q.height}, r, col);
        indices_ = {0, 1, 2, 0, 2, 3};
    };

    if (fill < 1.0f && image.fillMethod == FillMethod::Horizontal) {
        const float w = r.width * fill;
        // Filling a 200 wide box to a quarter from the right puts a 50 wide quad at left + 150.
        quad({image.fillOrigin == engine::FillOrigin::Right ? r.left + r.width - w : r.left, r.bottom, w,
              r.height});
    } else if (fill < 1.0f && image.fillMethod == FillMethod::Vertical) {
        const float h = r.height * fill;
        quad({r.left, image.fillOrigin == engine::FillOrigin::Top ? r.bottom + r.height - h : r.bottom,
              r.width, h});
    } else if (fill < 1.0f) {
        // Radial: a fan from the centre (or the corner for a quarter sweep).
        const float pi = std::numbers::pi_v<float>;
        float sweep = 2 * pi;
        float start = 0;
        Vec2 centre{r.left + r.width / 2, r.bottom + r.height / 2};
        LocalRect fanRect = r;
        static constexpr float kEdgeAngle[4] = {-0.5f, 0.0f, 0.5f, 1.0f}; // bottom, right, top, left (x pi)
        const int origin = std::clamp(image.fillOrigin, 0, 3);
        if (image.fillMethod == FillMethod::Radial360) {
            start = kEdgeAngle[origin] * pi;
        } else if (image.fillMethod == FillMethod::Radial180) {
            sweep = pi;
            static constexpr float kHalfStart[4] = {0.0f, 0.5f, 1.0f, 1.5f};
            start = kHalfStart[origin] * pi;
            const Vec2 mids[4] = {{centre.x, r.bottom},
                                  {r.left + r.width, centre.y},
                                  {centre.x, r.bottom + r.height},
                                  {r.left, centre.y}};
            centre = mids[origin];
            fanRect = {centre.x - r.width, centre.y - r.height, 2 * r.width, 2 * r.height};
        } else { // Radial90 from a corner
            sweep = pi / 2;
            // For this method the origin numbers stand for corners, from bottom-left by way of
            // top-left and top-right to bottom-right, and not for edges as in the table above.
            const Vec2 corners[4] = {{r.left, r.bottom},
                                     {r.left, r.bottom + r.height},
                                     {r.left + r.width, r.bottom + r.height},
                                     {r.left + r.width, r.bottom}};
            static constexpr float kQuarterStart[4] = {0.0f, 1.5f, 1.0f, 0.5f};
            centre = corners[origin];
            start = kQuarterStart[origin] * pi;
            fanRect = {centre.x - r.width, centre.y - r.height, 2 * r.width, 2 * r.height};
        }
        const float dir = image.fillClockwise ? -1.0f : 1.0f;
        // 96 steps make a full turn: a full sweep filled to one half gets 48 and a quarter sweep
        // filled to one half gets 12. At least four are used for small fills.
        const int steps = std::max(4, static_cast<int>(96 * fill * sweep / (2 * pi)));
        push(verts_, world, centre, r, col);
        for (int i = 0; i <= steps; ++i) {
            const float a = start + dir * sweep * fill * static_cast<float>(i) / static_cast<float>(steps);
            Vec2 p = borderPoint(fanRect, a);
            // The fan rectangle can be larger than the image, so its border points are brought
            // back to the image's edges; nothing is drawn outside, and the texture coordinates
            // stay between 0 and 1.
            p.x = std::clamp(p.x, r.left, r.left + r.width);
            p.y = std::clamp(p.y, r.bottom, r.bottom + r.height);
            push(verts_, world, p, r, col);
            // Vertex 0 is the centre and step i has just added vertex i + 1, so each step after
            // the first closes a triangle with the point before it.
            if (i > 0) {
                indices_.push_back(0);
                indices_.push_back(i);
                indices_.push_back(i + 1);
            }
        }
    } else if (std::any_of(image.cornerRadii.begin(), image.cornerRadii.end(),
                           [](float x) { return x > 0; })) {
        // Rounded rectangle: a fan from the centre over the four corner arcs.
        const float maxR = std::min(r.width, r.height) / 2;
        const float tl = std::min(image.cornerRadii[0], maxR), tr = std::min(image.cornerRadii[1], maxR);
        const float br = std::min(image.cornerRadii[2], maxR), bl = std::min(image.cornerRadii[3], maxR);
        struct Arc {
            Vec2 c;
            float radius, from;
        };
        const float pi = std::numbers::pi_v<float>;
        // The arcs run anticlockwise from the bottom-right corner, so the end of one and the start
        // of the next are joined by a straight side. A corner of radius 0 puts its nine points on
        // one spot, and the triangles between them have no area.
        const Arc arcs[4] = {{{r.left + r.width - br, r.bottom + br}, br, -pi / 2},
                             {{r.left + r.width - tr, r.bottom + r.height - tr}, tr, 0},
                             {{r.left + tl, r.bottom + r.height - tl}, tl, pi / 2},
                             {{r.left + bl, r.bottom + bl}, bl, pi}};
        push(verts_, world, {r.left + r.width / 2, r.bottom + r.height / 2}, r, col);
        constexpr int kSeg = 8;
        for (const Arc& a : arcs) {
            for (int i = 0; i <= kSeg; ++i) {
                const float ang = a.from + (pi / 2) * static_cast<float>(i) / kSeg;
                push(verts_, world, {a.c.x + std::cos(ang) * a.radius, a.c.y + std::sin(ang) * a.radius}, r,
                     col);
            }
        }
        const int n = static_cast<int>(verts_.size()) - 1;
        // Four arcs of nine points make n = 36. The last triangle returns to vertex 1 and closes
        // the outline.
        for (int i = 1; i <= n; ++i) {
            indices_.push_back(0);
            indices_.push_back(i);
            indices_.push_back(i == n ? 1 : i + 1);
        }
    } else {
        quad(r);
    }
    emit(&image, tex.texture, tex.generation, clip, image.sprite.get());
}

// Draws a text as one textured quad, its texture holding all the lines. Wrapping and line
// alignment are already in the texture; what remains is to place it in the box and cut off what
// must not show.
void SdlRenderer::drawText(const engine::Text& text, const Affine2& world, const engine::Transform& t,
                           const Clip& clip) {
    if (text.text.empty()) return;
    const Color colour = text.drawColor();
    if (colour.a <= 0.0f) return;
    const LocalRect r = rectOf(t);
    const int align = static_cast<int>(engine::anchorX(text.alignment) * 2); // 0 left, 1 centre, 2 right
    // Zero stands for no wrapping, so a wrapped text in a box narrower than one unit still asks
    // for a width of 1.
    const int wrapWidth = text.wraps() ? std::max(1, static_cast<int>(r.width)) : 0;

    int size = text.bestFit ? text.bestFitMaxSize : text.fontSize;
    TextEntry* entry = textTexture({text.text, text.font, size, text.bold(), wrapWidth, align});
    if (text.bestFit) {
        // Shrinks by about a tenth at a time until the text fits or the minimum is reached: 40,
        // 36, 32, 28 and so on. Each size tried stays in the text cache, so the same search is
        // cheap in the next frame. Half a unit of excess is accepted.
        while (entry && size > text.bestFitMinSize &&
               (entry->w > r.width + 0.5f || entry->h > r.height + 0.5f)) {
            size = std::max(text.bestFitMinSize, size * 9 / 10);
            entry = textTexture({text.text, text.font, size, text.bold(), wrapWidth, align});
        }
    }
    if (!entry || !entry->texture) return;

    const float ax = engine::anchorX(text.alignment), ay = engine::anchorY(text.alignment);
    const float w = static_cast<float>(entry->w), h = static_cast<float>(entry->h);
    // The spare room is shared out by the anchor and may be negative: a centred text 140 wide in a
    // box of 100 starts 20 to the left of it.
    float left = r.left + (r.width - w) * ax;
    float bottom = r.bottom + (r.height - h) * ay;
    // Lines below the box are cut off unless the text may overflow vertically.
    float visibleH = h;
    if (text.verticalOverflow == engine::VerticalWrapMode::Truncate && h > r.height) {
        visibleH = r.height;
        bottom = r.bottom;
    }
    // The quad shows the texture from its top down to this fraction. A text 120 high in a box of
    // 90 gives 0.75, so the last quarter is left out.
    const float vMax = visibleH / h;
    const SDL_Color col = toSdl(colour);
    verts_.clear();
    auto v = [&](float x, float y, float u, float vv) {
        verts_.push_back({toLogical(world.apply({x, y})), col, {u, vv}});
    };
    v(left, bottom + visibleH, 0, 0);
    v(left + w, bottom + visibleH, 1, 0);
    v(left + w, bottom, 1, vMax);
    v(left, bottom, 0, vMax);
    indices_ = {0, 1, 2, 0, 2, 3};
    emit(&text, entry->texture, entry->generation, clip);
}

// Window pixels per canvas unit, the smaller of the two directions. The limits of 0.125 and 4
// bound the size of rasterised art, and 1 is used when the output size is unknown or empty.
float SdlRenderer::outputScale() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return 1.0f;
    const float s = std::min(static_cast<float>(w) / kCanvasWidth, static_cast<float>(h) / kCanvasHeight);
    return std::clamp(s, 0.125f, 4.0f);
}

// Gives the sprite's pixels as rows of ARGB without gaps, for drawTurned() to sample, and records
// how far its visible texels reach. The sprite must already have a texture in sprites_. The copy
// is tied to that texture's generation; a failed load leaves it empty under the same generation,
// so it is not tried again and the caller gets null.
const std::vector<Uint32>* SdlRenderer::turnSource(const engine::Sprite* sprite, int& w, int& h) {
    auto held = sprites_.find(sprite);
    if (held == sprites_.end() || !held->second.texture) return nullptr;
    TurnSource& src = turnSources_[sprite];
    src.lastUsed = frameNumber_;
    if (src.generation != held->second.generation) {
        // The texture's pixels are the renderer's; the picture is made again for them, once.
        src = TurnSource{{}, 0, 0, held->second.generation, frameNumber_};
        SDL_Surface* pixels = nullptr;
        if (!sprite->rgba.empty()) {
            pixels = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(sprite->rgba.data()),
                                                        sprite->width, sprite->height, 32, sprite->width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
        } else if (isVectorFile(*sprite)) {
            // Uses the scale the texture was made at, not the present window scale, so that the
            // copy has the texture's size.
            const auto [rw, rh] = rasterSize(*sprite, held->second.scale);
            pixels = rasteriseFile(sprite->file, rw, rh);
        } else {
            pixels = IMG_Load(sprite->file.c_str());
        }
        if (SDL_Surface* argb =
                pixels ? SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr) {
            src.w = argb->w;
            src.h = argb->h;
            src.argb.resize(static_cast<std::size_t>(src.w) * src.h);
            // Copied row by row because a surface's rows may be padded beyond four bytes a pixel.
            for (int y = 0; y < src.h; ++y)
                std::memcpy(src.argb.data() + static_cast<std::size_t>(y) * src.w,
                            static_cast<const Uint8*>(argb->pixels) +
                                static_cast<std::ptrdiff_t>(y) * argb->pitch,
                            static_cast<std::size_t>(src.w) * 4);
            SDL_FreeSurface(argb);
            float reach2 = 0;
            const float cx = static_cast<float>(src.w) / 2, cy = static_cast<float>(src.h) / 2;
            for (int y = 0; y < src.h; ++y)
                for (int x = 0; x < src.w; ++x)
                    if (src.argb[static_cast<std::size_t>(y) * src.w + x] >> 24) {
                        // The texel's farthest corner.
                        const float dx = std::max(std::abs(static_cast<float>(x) - cx),
                                                  std::abs(static_cast<float>(x + 1) - cx));
                        const float dy = std::max(std::abs(static_cast<float>(y) - cy),
                                                  std::abs(static_cast<float>(y + 1) - cy));
                        reach2 = std::max(reach2, dx * dx + dy * dy);
                    }
            src.reach = std::sqrt(reach2);
        }
        if (pixels) SDL_FreeSurface(pixels);
    }
    w = src.w;
    h = src.h;
    return src.argb.empty() ? nullptr : &src.argb;
}

// Draws a slanted picture by sampling it into a window-sized texture of its own, which is then
// copied upright. The sampling is repeated when the picture changes, not on each repaint. Whenever
// a step is impossible, it falls back on SDL's triangles.
void SdlRenderer::drawTurned(const Item& item, const Frame& f) {
    const SDL_Vertex* v = f.vertices.data() + item.firstVertex;
    auto triangles = [&] {
        SDL_RenderGeometry(renderer_, item.texture, v, 4, f.indices.data() + item.firstIndex, 6);
    };
    int sw = 0, sh = 0;
    const std::vector<Uint32>* src = turnSource(item.sprite, sw, sh);
    if (!src) return triangles();
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    // The corners in window pixels (from the viewport's corner).
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = v[i].position.x * sx;
        py[i] = v[i].position.y * sy;
    }
    float left = *std::min_element(px, px + 4), top = *std::min_element(py, py + 4);
    float right = *std::max_element(px, px + 4), bottom = *std::max_element(py, py + 4);
    if (const auto circle = turnedCircle(item, v)) {
        const auto [cx, cy, r] = *circle;
        // The box is cut to the circle of visible texels, which leaves fewer pixels to fill when a
        // picture has transparent corners.
        left = std::max(left, (cx - r) * sx);
        right = std::min(right, (cx + r) * sx);
        top = std::max(top, (cy - r) * sy);
        bottom = std::min(bottom, (cy + r) * sy);
    }
    const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
    const int w = static_cast<int>(std::ceil(right)) - x0, h = static_cast<int>(std::ceil(bottom)) - y0;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return triangles();

    // Kept per item and not per sprite, since two images of one sprite can stand at different
    // angles.
    TurnedEntry& e = turned_[item.id];
    e.lastUsed = frameNumber_;
    if (!e.texture || e.w != w || e.h != h) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        e = TurnedEntry{
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h),
            x0,
            y0,
            w,
            h,
            0,
            frameNumber_};
        if (!e.texture) return triangles();
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        // The position in the new entry already matches, so a digest that differs on purpose is
        // what makes the block below fill the new texture.
        e.digest = item.digest + 1;
    }
    // The digest is made from logical units and does not know the window scale, so the pixel
    // position is compared as well.
    if (e.digest != item.digest || e.x != x0 || e.y != y0) {
        e.x = x0;
        e.y = y0;
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(e.texture, nullptr, &out, &pitch) != 0) return triangles();
        // Texture coordinates of a window point: P = top-left + u (top-right - top-left)
        // + t (bottom-left - top-left), u and t from 0 to 1; stepped along each row.
        const float ox = px[3], oy = py[3];
        const float axx = px[2] - ox, axy = py[2] - oy, bx = px[0] - ox, by = py[0] - oy;
        // Solves P = u*a + t*b for u and t. With a = (30, 40) and b = (-40, 30) the determinant is
        // 2500; the offset (-5, 35), the middle of the picture, gives u = 1250 / 2500 = 0.5 and t
        // = 0.5.
        const float det = axx * by - axy * bx;
        const SDL_Color c = v[0].color;
        const bool tinted = c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255;
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + static_cast<std::ptrdiff_t>(y) * pitch);
            // Measured from the middle of the pixel, hence the half added in both directions.
            const float dx = static_cast<float>(x0) + 0.5f - ox, dy = static_cast<float>(y0 + y) + 0.5f - oy;
            float u = (dx * by - dy * bx) / det, t = (axx * dy - axy * dx) / det;
            const float du = by / det, dt = -axy / det;
            for (int x = 0; x < w; ++x, u += du, t += dt) {
                // Pixels of the box outside the slanted picture must be written as transparent,
                // because a locked streaming texture does not promise to hold its old content.
                if (u < 0 || u >= 1 || t < 0 || t >= 1) {
                    row[x] = 0;
                    continue;
                }
                // The nearest texel is taken without smoothing. The limit catches a u just below 1
                // whose product rounds up to the width.
                const int tx = std::min(sw - 1, static_cast<int>(u * static_cast<float>(sw)));
                const int ty = std::min(sh - 1, static_cast<int>(t * static_cast<float>(sh)));
                Uint32 p = (*src)[static_cast<std::size_t>(ty) * sw + tx];
                if (tinted) {
                    // The tint is worked into the pixels, so the final copy needs no colour
                    // modulation. Adding 127 rounds to nearest: 200 tinted by 128 is 25727 / 255,
                    // which gives 100. The colour is part of the vertices and so of the digest,
                    // and a new tint causes a refill.
                    const Uint32 a = ((p >> 24) * c.a + 127) / 255, r = (((p >> 16) & 255) * c.r + 127) / 255;
                    const Uint32 g = (((p >> 8) & 255) * c.g + 127) / 255, b = ((p & 255) * c.b + 127) / 255;
                    p = a << 24 | r << 16 | g << 8 | b;
                }
                row[x] = p;
            }
        }
        SDL_UnlockTexture(e.texture);
        e.digest = item.digest;
    }
    // A quarter pixel in from the corner: SDL truncates the rectangle to whole pixels.
    const SDL_FRect at{(static_cast<float>(x0) + 0.25f) / sx, (static_cast<float>(y0) + 0.25f) / sy,
                       (static_cast<float>(w) + 0.25f) / sx, (static_cast<float>(h) + 0.25f) / sy};
    SDL_RenderCopyF(renderer_, e.texture, nullptr, &at);
}

// Returns the sprite's cached texture, making it on first use or when the scale has changed.
// Pixels in memory do not depend on the window, so their scale stays 1.
SdlRenderer::TextureRef SdlRenderer::spriteTexture(const engine::SpritePtr& sprite) {
    const float scale = sprite->rgba.empty() && !sprite->file.empty() ? outputScale() : 1.0f;
    auto it = sprites_.find(sprite.get());
    if (it != sprites_.end()) {
        // Vector art drawn at another window size is rasterised again at the new size.
        if (!it->second.owner.expired() && std::abs(it->second.scale - scale) < 0.01f) {
            it->second.lastUsed = frameNumber_;
            return {it->second.texture, it->second.generation};
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        sprites_.erase(it);
    }
    SDL_Texture* tex = nullptr;
    if (!sprite->rgba.empty() && sprite->width > 0 && sprite->height > 0 &&
        sprite->rgba.size() >= static_cast<std::size_t>(sprite->width) * sprite->height * 4) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(sprite->rgba.data()), sprite->width,
                                               sprite->height, 32, sprite->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            tex = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
        }
    } else if (!sprite->file.empty()) {
        if (isVectorFile(*sprite)) {
            const auto [w, h] = rasterSize(*sprite, scale);
            if (SDL_Surface* surface = rasteriseFile(sprite->file, w, h)) {
                tex = SDL_CreateTextureFromSurface(renderer_, surface);
                SDL_FreeSurface(surface);
            }
        } else {
            tex = IMG_LoadTexture(renderer_, sprite->file.c_str());
        }
        if (!tex) engine::Log::warn("cannot draw picture {}: {}", sprite->file, IMG_GetError());
    }
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const std::uint64_t generation = ++generations_;
    // A failed load is stored too, with a null texture, so it is neither repeated nor logged each
    // frame; drawImage() then draws nothing for it.
    sprites_[sprite.get()] = {sprite, tex, frameNumber_, scale, generation};
    return {tex, generation};
}

// Returns the cached picture of a text, rendering it on first use. Failures are cached as entries
// without a texture, which drawText() skips. Every value that shapes the pixels is in the key.
SdlRenderer::TextEntry* SdlRenderer::textTexture(const TextKey& key) {
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frameNumber_;
        return &it->second;
    }
    TextEntry entry;
    entry.lastUsed = frameNumber_;
    entry.generation = ++generations_;
    if (TTF_Font* font = fonts_.forText(key.text, key.font, key.size, key.bold)) {
        // Alignment is a setting of the font, which other texts share, so it is set anew before
        // each rendering.
        TTF_SetFontWrappedAlign(font, key.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : key.align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                       : TTF_WRAPPED_ALIGN_RIGHT);
        // Rendered in white because the vertex colour is multiplied in when drawing; one texture
        // then serves the text in any colour, and a fading text need not be rendered again.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(key.wrapWidth));
        if (s) {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
            entry.w = s->w;
            entry.h = s->h;
            SDL_FreeSurface(s);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    return &texts_.emplace(key, entry).first->second;
}

// Releases what has gone unused in the four caches. A texture is destroyed before its entry is
// erased, since the entry holds a bare pointer.
void SdlRenderer::evict() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frameNumber_ - it->second.lastUsed > kEvictAfterFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (frameNumber_ - it->second.lastUsed > kEvictAfterFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = turned_.erase(it);
        } else {
            ++it;
        }
    }
    // These copies are plain memory with no texture to destroy. They go by age alone; if another
    // sprite takes the same address meanwhile, its different generation keeps the old pixels from
    // being used.
    std::erase_if(turnSources_,
                  [&](const auto& kv) { return frameNumber_ - kv.second.lastUsed > kEvictAfterFrames; });
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        // A sprite that nobody owns any more cannot be asked for again, so its texture goes at
        // once whatever its age.
        if (it->second.owner.expired() || frameNumber_ - it->second.lastUsed > kEvictAfterFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ludo::frontend
