#pragma once
// The layer every route dot of a level lives on. Thousands of dots change only when a
// segment is laid out or a dot is passed, so the layer keeps them drawn in an offscreen
// picture of the room and, after a change, redraws only the part of it that changed; a
// frame in which the route stands still costs one copy of the part of the room the dots
// cover.
//
// Changes are kept as a few separate rectangles, so that eating dots at one end of the route
// while drawing at the other redraws two small places, not everything between them; and dots
// are looked at in groups of neighbours (a segment's worth) with the box their shown dots
// cover, so that a redraw never walks the dots of groups it does not touch.
//
// Dots are sprites added with addDot; they are children of content(), which the scene graph
// never draws: the layer draws them itself, in the order they were added, as batches of
// plain copies (position, scale, visibility, picture, colour and opacity; a turned or
// mirrored dot is drawn the ordinary way). Whoever changes a dot tells the layer with
// dotChanged. Without a render target, or with caching turned off, the dots are drawn
// straight to the screen every frame.
#include <array>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

class PathDots : public ct::Node {
  public:
    // `area`: the part of the parent's space the offscreen picture covers (the room).
    // Dots outside it are still drawn, straight to the screen.
    static ct::RefPtr<PathDots> create(ct::Rect area);

    // The layer keeps the dot (as a child of content()) and draws it after those before.
    // Returns the dot's index for dotChanged.
    int addDot(ct::Sprite* dot);
    // The dot moved, changed size or picture, or was shown or hidden.
    void dotChanged(int index);
    // Everything is looked at again and redrawn before the next frame.
    void invalidate();
    ct::Node* content() const { return content_.get(); }

    void setCaching(bool enabled);
    bool caching() const { return caching_ && cache_; }
    // How many times the offscreen picture has been redrawn, and how many dots the last
    // redraw drew (tests, benchmarks).
    int redraws() const { return redraws_; }
    int lastRedrawDots() const { return lastRedrawDots_; }
    ct::Rect area() const { return area_; }

  protected:
    PathDots() = default;
    void draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity) override;

  private:
    // What drawing a dot needs, kept together so drawing walks one array.
    struct Dot {
        ct::Rect box;  // layer units; empty when hidden or without a picture
        ct::SpriteFrame* frame = nullptr;
        ct::Color3B colour;
        std::uint8_t opacity = 255;
        bool shown = false;
        bool plain = true;  // drawn as a copy; otherwise through the scene graph
    };
    struct Box {  // a growing rectangle in layer units
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool empty = true;
        void add(const ct::Rect& r);
        void add(const Box& b);
        bool meets(const ct::Rect& r) const;
        bool meets(const Box& b) const;
        float area() const { return empty ? 0 : (maxX - minX) * (maxY - minY); }
    };
    // The places that changed since the cache was last redrawn: a few rectangles, merged when
    // they meet or when there is no room for another.
    struct Changes {
        static constexpr std::size_t kMax = 8;
        std::array<Box, kMax> boxes;
        std::size_t count = 0;
        bool empty() const { return count == 0; }
        void add(const ct::Rect& r);
        void clear() { count = 0; }
    };
    static constexpr std::size_t kGroup = 30;  // dots per group: one route segment

    // A rectangle of cache pixels (top row first), x0..x1 by y0..y1.
    struct Pixels {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    Pixels pixelsOf(const Box& box, int margin) const;
    Box boxOf(const Pixels& pixels) const;
    void refresh(std::size_t index);
    void refreshAll();
    // Draws the dots that meet `region` (all of them when null).
    int drawDots(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity,
                 const Box* region);
    // The box of a group's shown dots, brought up to date if one of them changed.
    const Box& groupBox(std::size_t group);
    void redrawCache(ct::Renderer& renderer);
    void drawCache(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity,
                   const Box& shown);

    ct::RefPtr<ct::Node> content_;
    std::vector<ct::Sprite*> sprites_;  // kept alive by content_
    std::vector<Dot> dots_;
    std::vector<ct::Rect> batch_;  // room for every dot, so drawing never allocates
    ct::RefPtr<ct::RenderTexture> cache_;
    ct::Rect area_;
    float pixelsPerUnit_ = 1;
    Changes changed_;          // parts of the cache to redraw
    std::vector<Box> groups_;  // per group of kGroup dots: where its shown dots are
    std::vector<char> groupStale_;
    Box shown_;                   // where the shown dots are, as of the last change
    bool cacheStale_ = true;      // the whole cache must be redrawn
    bool refreshNeeded_ = false;  // every dot must be looked at again
    bool caching_ = true;
    int redraws_ = 0;
    int lastRedrawDots_ = 0;
};
