#include "Classes/route/PathDots.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"

namespace {

// Largest edge of the offscreen picture; a bigger room is cached at a coarser resolution.
constexpr float kMaxCacheEdge = 4096;
// The cache starts out transparent in the colour of the dots' outline, so that the soft
// edge of a dot blended into it keeps its colour when the cache is blended onto the floor.
constexpr ct::Color4B kClearColour{0x2b, 0x1d, 0x14, 0};

}  // namespace

void PathDots::Box::add(const ct::Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    if (empty) {
        minX = r.minX(), minY = r.minY(), maxX = r.maxX(), maxY = r.maxY();
        empty = false;
        return;
    }
    minX = std::min(minX, r.minX()), minY = std::min(minY, r.minY());
    maxX = std::max(maxX, r.maxX()), maxY = std::max(maxY, r.maxY());
}

void PathDots::Box::add(const Box& b) {
    if (b.empty) return;
    add(ct::Rect{b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY});
}

bool PathDots::Box::meets(const ct::Rect& r) const {
    return !empty && r.minX() <= maxX && r.maxX() >= minX && r.minY() <= maxY && r.maxY() >= minY;
}

bool PathDots::Box::meets(const Box& b) const {
    return !empty && !b.empty && b.minX <= maxX && b.maxX >= minX && b.minY <= maxY && b.maxY >= minY;
}

void PathDots::Changes::add(const ct::Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    Box fresh;
    fresh.add(r);
    // Into a box it meets (a little slack: neighbouring dots of one change end up together).
    constexpr float kSlack = 4;
    Box reach = fresh;
    reach.minX -= kSlack, reach.minY -= kSlack, reach.maxX += kSlack, reach.maxY += kSlack;
    for (std::size_t i = 0; i < count; ++i) {
        if (boxes[i].meets(reach)) {
            boxes[i].add(fresh);
            // A grown box may now meet others: fold them in.
            for (std::size_t j = 0; j < count;) {
                if (j != i && boxes[j].meets(boxes[i])) {
                    boxes[i].add(boxes[j]);
                    boxes[j] = boxes[--count];
                    if (i == count) i = j;
                    j = 0;
                } else {
                    ++j;
                }
            }
            return;
        }
    }
    if (count < kMax) {
        boxes[count++] = fresh;
        return;
    }
    // No room: into the box that grows least.
    std::size_t best = 0;
    float growth = -1;
    for (std::size_t i = 0; i < count; ++i) {
        Box merged = boxes[i];
        merged.add(fresh);
        const float g = merged.area() - boxes[i].area();
        if (growth < 0 || g < growth) growth = g, best = i;
    }
    boxes[best].add(fresh);
}

ct::RefPtr<PathDots> PathDots::create(ct::Rect area) {
    ct::RefPtr<PathDots> layer(new PathDots());
    layer->area_ = area;
    layer->content_ = ct::Node::create();
    layer->content_->setVisible(false);  // drawn by the layer, never by the scene graph
    layer->addChild(layer->content_);

    ct::Renderer* renderer = ct::Renderer::current();
    if (renderer && area.size.width > 0 && area.size.height > 0) {
        // As many pixels per unit as the screen has, so cached dots look as sharp.
        const float designHeight = ct::Director::instance().designResolution().height;
        float scale = designHeight > 0 ? renderer->screenPixels().height / designHeight : 1;
        if (!(scale > 0)) scale = 1;
        scale = std::min(scale, kMaxCacheEdge / std::max(area.size.width, area.size.height));
        layer->pixelsPerUnit_ = scale;
        layer->cache_ = ct::RenderTexture::create(int(std::ceil(area.size.width * scale)),
                                                  int(std::ceil(area.size.height * scale)));
    }
    return layer;
}

int PathDots::addDot(ct::Sprite* dot) {
    if (!dot || dot->parent()) return -1;
    content_->addChild(dot);
    sprites_.push_back(dot);
    dots_.emplace_back();
    if (groups_.size() * kGroup < dots_.size()) {
        groups_.emplace_back();
        groupStale_.push_back(1);
    }
    batch_.reserve(sprites_.size());
    refresh(dots_.size() - 1);
    return int(dots_.size() - 1);
}

void PathDots::dotChanged(int index) {
    if (index >= 0 && std::size_t(index) < dots_.size()) refresh(std::size_t(index));
}

void PathDots::invalidate() {
    refreshNeeded_ = true;
}

void PathDots::setCaching(bool enabled) {
    if (enabled && !caching_) cacheStale_ = true;
    caching_ = enabled;
}

void PathDots::refresh(std::size_t index) {
    groupStale_[index / kGroup] = 1;
    Dot& dot = dots_[index];
    const ct::Sprite& sprite = *sprites_[index];
    if (dot.shown) changed_.add(dot.box);
    dot.frame = sprite.spriteFrame();
    dot.shown = sprite.isVisible() && dot.frame && dot.frame->texture();
    dot.colour = sprite.color();
    dot.opacity = sprite.opacity();
    const ct::Affine& t = sprite.nodeToParentTransform();
    dot.plain = t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0 && !sprite.isFlippedX() && !sprite.isFlippedY() &&
                sprite.childrenCount() == 0;
    if (!dot.shown) return;
    if (dot.plain) {
        // Where the trimmed picture sits in the sprite's box, as the sprite itself draws it.
        const ct::Size original = dot.frame->originalSize();
        const ct::Size trimmed = dot.frame->trimmedSize();
        const float ox = (original.width - trimmed.width) * 0.5f + dot.frame->offset().x;
        const float oy = (original.height - trimmed.height) * 0.5f + dot.frame->offset().y;
        dot.box = {t.a * ox + t.tx, t.d * oy + t.ty, t.a * trimmed.width, t.d * trimmed.height};
    } else {
        dot.box = sprite.boundingBox();
    }
    if (dot.box.size.width <= 0 || dot.box.size.height <= 0) dot.shown = false;
    if (dot.shown) changed_.add(dot.box);
}

void PathDots::refreshAll() {
    for (std::size_t i = 0; i < dots_.size(); ++i) refresh(i);
}

const PathDots::Box& PathDots::groupBox(std::size_t group) {
    if (groupStale_[group]) {
        Box box;
        const std::size_t end = std::min(dots_.size(), (group + 1) * kGroup);
        for (std::size_t i = group * kGroup; i < end; ++i) {
            if (dots_[i].shown) box.add(dots_[i].box);
        }
        groups_[group] = box;
        groupStale_[group] = 0;
    }
    return groups_[group];
}

int PathDots::drawDots(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity,
                       const Box* region) {
    ct::SpriteFrame* frame = nullptr;
    ct::Color3B colour;
    std::uint8_t shown = 0;
    auto flush = [&] {
        if (!batch_.empty()) {
            // From the dot's own picture: the sheet it comes from is drawn on the screen too, and
            // a picture copied onto two targets in turn sets up its copying again at every turn.
            ct::Texture* own = frame->rotated() ? nullptr : frame->uprightTexture();
            if (own) {
                const ct::Rect all{0, 0, float(own->width()), float(own->height())};
                renderer.drawQuads(*own, {all, false}, batch_, transform, colour, shown);
            } else {
                renderer.drawQuads(*frame->texture(), {frame->rect(), frame->rotated()}, batch_, transform,
                                   colour, shown);
            }
        }
        batch_.clear();
    };
    int drawn = 0;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        if (i % kGroup == 0 && region && !groupBox(i / kGroup).meets(*region)) {
            i += kGroup - 1;  // nothing of this group reaches the region
            continue;
        }
        const Dot& dot = dots_[i];
        if (!dot.shown || (region && !region->meets(dot.box))) continue;
        ++drawn;
        if (!dot.plain) {
            flush();
            sprites_[i]->visit(renderer, transform, opacity);
            continue;
        }
        const std::uint8_t dotOpacity = std::uint8_t((unsigned(dot.opacity) * opacity + 127) / 255);
        if (dot.frame != frame || !(dot.colour == colour) || dotOpacity != shown) {
            flush();
            frame = dot.frame;
            colour = dot.colour;
            shown = dotOpacity;
        }
        batch_.push_back(dot.box);
    }
    flush();
    return drawn;
}

PathDots::Pixels PathDots::pixelsOf(const Box& box, int margin) const {
    const float k = pixelsPerUnit_;
    const ct::Texture* texture = cache_->texture();
    Pixels p;
    p.x0 = std::clamp(int(std::floor((box.minX - area_.minX()) * k)) - margin, 0, texture->width());
    p.x1 = std::clamp(int(std::ceil((box.maxX - area_.minX()) * k)) + margin, 0, texture->width());
    p.y0 = std::clamp(int(std::floor((area_.maxY() - box.maxY) * k)) - margin, 0, texture->height());
    p.y1 = std::clamp(int(std::ceil((area_.maxY() - box.minY) * k)) + margin, 0, texture->height());
    return p;
}

PathDots::Box PathDots::boxOf(const Pixels& p) const {
    const float k = pixelsPerUnit_;
    Box box;
    box.add(ct::Rect{area_.minX() + float(p.x0) / k, area_.maxY() - float(p.y1) / k, float(p.x1 - p.x0) / k,
                     float(p.y1 - p.y0) / k});
    return box;
}

void PathDots::redrawCache(ct::Renderer& renderer) {
    // The cache holds the area the way the screen shows it, top row first, so the dots and
    // the cache itself are copied without flipping.
    const ct::Affine toCache = ct::Affine::translation(-area_.minX(), -area_.minY());
    const float k = pixelsPerUnit_;
    cache_->begin(float(cache_->texture()->height()) / k);
    if (cacheStale_) {
        cache_->clear(kClearColour);
        lastRedrawDots_ = drawDots(renderer, toCache, 255, nullptr);
    } else {
        // Only the pixels each change touched, a pixel wider all round, are cleared and redrawn
        // with every dot that reaches into them, clipped so that nothing is blended twice.
        // (Where the edge cuts a dot the renderer samples the clipped copy a little
        // differently: a pixel or two of that dot may shift.)
        lastRedrawDots_ = 0;
        const float rows = float(cache_->texture()->height());
        for (std::size_t c = 0; c < changed_.count; ++c) {
            const Pixels pixels = pixelsOf(changed_.boxes[c], 1);
            if (pixels.x1 <= pixels.x0 || pixels.y1 <= pixels.y0) continue;
            const ct::Rect clip{float(pixels.x0) / k, (rows - float(pixels.y1)) / k,
                                float(pixels.x1 - pixels.x0) / k, float(pixels.y1 - pixels.y0) / k};
            const Box region = boxOf(pixels);
            renderer.setClip(clip);
            renderer.clearRect(clip, kClearColour);
            lastRedrawDots_ += drawDots(renderer, toCache, 255, &region);
        }
        renderer.clearClip();
    }
    cache_->end();
    ++redraws_;
}

void PathDots::drawCache(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity,
                         const Box& shown) {
    if (shown.empty) return;
    const Pixels p = pixelsOf(shown, 0);
    if (p.x1 <= p.x0 || p.y1 <= p.y0) return;
    const float k = pixelsPerUnit_;
    const ct::Size size{float(p.x1 - p.x0) / k, float(p.y1 - p.y0) / k};
    const ct::Affine place =
        transform * ct::Affine::translation(area_.minX() + float(p.x0) / k, area_.maxY() - float(p.y1) / k);
    const ct::QuadSource source{{float(p.x0), float(p.y0), float(p.x1 - p.x0), float(p.y1 - p.y0)}, false};
    renderer.drawQuad(*cache_->texture(), source, size, place, {255, 255, 255}, opacity, false, false);
}

void PathDots::draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity) {
    if (refreshNeeded_) {
        refreshAll();
        refreshNeeded_ = false;
        cacheStale_ = true;
    }
    if (caching() && (cacheStale_ || !changed_.empty())) {
        shown_ = {};
        for (std::size_t g = 0; g < groups_.size(); ++g) shown_.add(groupBox(g));
    }
    const bool inside = shown_.empty || (shown_.minX >= area_.minX() && shown_.minY >= area_.minY() &&
                                         shown_.maxX <= area_.maxX() && shown_.maxY <= area_.maxY());
    if (!caching() || !inside) {
        drawDots(renderer, transform, opacity, nullptr);
        cacheStale_ = true;  // the cache missed these changes: rebuild it whole when it is used again
        changed_.clear();
        return;
    }
    if (cacheStale_ || !changed_.empty()) redrawCache(renderer);
    cacheStale_ = false;
    changed_.clear();
    drawCache(renderer, transform, opacity, shown_);
}
