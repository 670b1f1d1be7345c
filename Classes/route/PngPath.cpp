/*
 * Lays a row of dots between two points and hides them as a walker passes. The sprites are made
 * once, hidden, by create; setPos then only places, scales and shows them. Laying out does not
 * hide dots left from a longer earlier row, so clean comes before reuse. Visible changes go
 * through changed, because a PathDots layer draws from its own record of each dot.
 */
#include "Classes/route/PngPath.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Classes/route/PathDots.h"
#include "engine/render/Sprite.h"

void PngPath::makeDots(const std::function<void(ct::Sprite*)>& adopt) {
    dots.clear();
    dots.reserve(kDots);
    endsAtItem = false;
    lastDot = 0;
    for (int i = 0; i < kDots; ++i) {
        ct::RefPtr<ct::Sprite> dot = ct::Sprite::createWithSpriteFrameName(kDotPicture);
        dot->setTag(kDotTag);
        dot->setVisible(false);
        dots.push_back(dot.get());
        adopt(dot.get());
    }
}

void PngPath::create(ct::Node* layer) {
    cache_ = nullptr;
    makeDots([layer](ct::Sprite* dot) {
        if (layer) layer->addChild(dot);
    });
}

void PngPath::create(PathDots& layer) {
    cache_ = &layer;
    firstDot_ = -1;
    makeDots([this, &layer](ct::Sprite* dot) {
        const int index = layer.addDot(dot);
        if (firstDot_ < 0) firstDot_ = index;
    });
}

void PngPath::changed(int dot) {
    // The sprites were added one after another, so one stored index serves them all: with
    // firstDot_ 60, dot 4 is layer index 64.
    if (cache_) cache_->dotChanged(firstDot_ + dot);
}

void PngPath::setPos(ct::Vec2 a, ct::Vec2 b) {
    from = a;
    to = b;
    Calculate(a, b);
}

void PngPath::Calculate(ct::Vec2 a, ct::Vec2 b) {
    if (dots.size() < std::size_t(kDots)) return;
    const float dist = getDistance(a, b);
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    if (dx == 0 && dy == 0) return;
    // A point that is not a number lays nothing out (and must not reach the integer count).
    if (!std::isfinite(dist)) return;
    // Capped while still a float, so a huge distance cannot overflow the int. If the spacing were
    // 10, a distance of 47 would give 4 dots, at 0, 10, 20 and 30 from a.
    const int shown = int(std::min(std::floor(dist / kDotSpacing), float(kDots)));
    const float stepX = std::fabs(dx) / dist * kDotSpacing;
    const float stepY = std::fabs(dy) / dist * kDotSpacing;
    for (int i = 0; i < shown; ++i) {
        ct::Vec2 p = a;
        if (dx < 0) p.x += stepX * float(i);
        if (dx > 0) p.x -= stepX * float(i);
        if (dy < 0) p.y += stepY * float(i);
        if (dy > 0) p.y -= stepY * float(i);
        ct::Sprite* dot = dots[std::size_t(i)];
        dot->setScale(kSmallScale);
        dot->setPosition(p);
        dot->setVisible(true);
        changed(i);
    }
    if (shown > 0) {
        lastDot = shown - 1;
        ct::Sprite* end = dots[std::size_t(lastDot)];
        end->setScale(kEndScale);
        // Without an item, the stored end moves back to the last dot, in that example from 47 to
        // 30.
        if (endsAtItem) {
            end->setPosition(to);
        } else {
            to = end->position();
        }
        changed(lastDot);
    } else {
        // Shorter than one spacing: a single large dot on the end point.
        lastDot = 0;
        ct::Sprite* end = dots[0];
        end->setScale(kEndScale);
        end->setPosition(b);
        end->setVisible(true);
        changed(0);
    }
}

void PngPath::checkPos(ct::Vec2 p) {
    // The scan goes on after a hit, so the farthest dot in reach decides: with dots 2 and 5 near,
    // 0 to 5 are hidden.
    for (std::size_t i = 0; i < dots.size(); ++i) {
        ct::Sprite* dot = dots[i];
        if (!dot->isVisible() || getDistance(dot->position(), p) >= kPassingDistance) continue;
        // Any earlier dot the walker skipped goes with it.
        for (std::size_t j = 0; j <= i; ++j) {
            if (!dots[j]->isVisible()) continue;
            dots[j]->setVisible(false);
            changed(int(j));
        }
    }
}

void PngPath::removeBigOne() {
    if (lastDot < 0 || std::size_t(lastDot) >= dots.size()) return;
    ct::Sprite* end = dots[std::size_t(lastDot)];
    if (end->scaleX() == kSmallScale && end->scaleY() == kSmallScale) return;
    end->setScale(kSmallScale);
    changed(lastDot);
}

void PngPath::clean() {
    // Reset so that a reused segment does not snap its last dot to the end point because of its
    // previous use.
    endsAtItem = false;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (!dots[i]->isVisible()) continue;
        dots[i]->setVisible(false);
        changed(int(i));
    }
}

float PngPath::getDistance(ct::Vec2 a, ct::Vec2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
