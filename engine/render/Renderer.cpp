#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/Texture.h"

namespace ct {
namespace {

// Whether a rectangle can be cut to whole pixels in int without overflow: one far past any
// target (a broken room file can place a sprite at any position, or NaN) is left to SDL's
// own drawing, which clips it.
bool inPixelRange(float x, float y, float w, float h) {
    constexpr float kFar = 1 << 24;
    return std::fabs(x) < kFar && std::fabs(y) < kFar && std::fabs(w) < kFar && std::fabs(h) < kFar;
}

Renderer* currentRenderer = nullptr;

constexpr float kEpsilon = 1e-4f;

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    targets_.reserve(8);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    software_ =
        renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
    if (currentRenderer == this) currentRenderer = nullptr;
    for (Scratch* s : {&scratchTarget_, &scratchPicture_}) {
        if (s->texture) SDL_DestroyTexture(s->texture);
    }
}

Renderer* Renderer::current() {
    return currentRenderer;
}
void Renderer::setCurrent(Renderer* renderer) {
    currentRenderer = renderer;
}

void Renderer::setScreenProjection(int pixelWidth, int pixelHeight, float designHeight) {
    screenWidth_ = pixelWidth;
    screenHeight_ = pixelHeight;
    const float scale = designHeight > 0 ? float(pixelHeight) / designHeight : 1.0f;
    // y up in design units, y down in pixels.
    screenProjection_ = {scale, 0, 0, -scale, 0, float(pixelHeight)};
    if (targets_.empty()) projection_ = screenProjection_;
}

void Renderer::clear(Color4B color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

void Renderer::pushTarget(Texture* target, float designHeight) {
    target->contentChanging();
    const float scale = designHeight > 0 ? float(target->height()) / designHeight : 1.0f;
    // As on screen: y up, the texture's first row at the top of the design height.
    targets_.push_back({target, Affine{scale, 0, 0, -scale, 0, float(target->height())}});
    applyTarget();
}

void Renderer::popTarget() {
    if (targets_.empty()) return;
    targets_.pop_back();
    applyTarget();
}

void Renderer::pixelRect(Rect rect, int& x, int& y, int& w, int& h) const {
    const Vec2 a = projection_.apply(rect.origin);
    const Vec2 b = projection_.apply({rect.maxX(), rect.maxY()});
    const long x0 = std::lround(std::fmin(a.x, b.x)), x1 = std::lround(std::fmax(a.x, b.x));
    const long y0 = std::lround(std::fmin(a.y, b.y)), y1 = std::lround(std::fmax(a.y, b.y));
    x = int(x0), y = int(y0), w = int(x1 - x0), h = int(y1 - y0);
}

void Renderer::setClip(Rect rect) {
    SDL_Rect clip;
    pixelRect(rect, clip.x, clip.y, clip.w, clip.h);
    SDL_RenderSetClipRect(renderer_, &clip);
}

void Renderer::clearClip() {
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::clearRect(Rect rect, Color4B color) {
    SDL_Rect pixels;
    pixelRect(rect, pixels.x, pixels.y, pixels.w, pixels.h);
    if (pixels.w <= 0 || pixels.h <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_, &pixels);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::applyTarget() {
    if (targets_.empty()) {
        SDL_SetRenderTarget(renderer_, nullptr);
        projection_ = screenProjection_;
    } else {
        SDL_SetRenderTarget(renderer_, targets_.back().texture->sdl());
        projection_ = targets_.back().projection;
    }
}

bool Renderer::coversScreen(Size size, const Affine& toDesign, bool fill) const {
    if (!targets_.empty() || size.width <= 0 || size.height <= 0) return false;
    const Affine m = projection_ * toDesign;
    if (std::fabs(m.b) >= kEpsilon || std::fabs(m.c) >= kEpsilon || m.a <= 0 || m.d >= 0) return false;
    // The same rectangle drawQuad or fillQuad hands over, placed on the pixels the way the
    // renderer places it: corner and size each cut to a whole number.
    const float x0 = m.tx, x1 = m.tx + m.a * size.width;
    const float y0 = fill ? m.ty : m.ty + m.d * size.height;
    const float y1 = fill ? m.ty + m.d * size.height : m.ty;
    if (!inPixelRange(x0, y0, x1 - x0, y1 - y0)) return false;
    const int x = int(std::fmin(x0, x1)), y = int(std::fmin(y0, y1));
    const int w = int(std::fabs(x1 - x0)), h = int(std::fabs(y1 - y0));
    return x <= 0 && y <= 0 && x + w >= screenWidth_ && y + h >= screenHeight_;
}

bool Renderer::copiesPixelForPixel(const QuadSource& source, Size size, const Affine& toDesign) const {
    if (source.rotated) return false;
    const Affine m = projection_ * toDesign;
    if (std::fabs(m.b) >= kEpsilon || std::fabs(m.c) >= kEpsilon || m.a <= 0 || m.d >= 0) return false;
    // The renderer copies at the size it cuts the rectangle to.
    if (!inPixelRange(0, 0, m.a * size.width, m.d * size.height)) return false;
    return int(m.a * size.width) == int(source.rect.size.width) &&
           int(-m.d * size.height) == int(source.rect.size.height);
}

void Renderer::setBackdrop(const Color3B* colour) {
    if (colour) {
        backdrop_ = *colour;
        backdropSet_ = true;
        return;
    }
    // Nothing was drawn over the left-out fill: it shows after all.
    if (backdropSet_) fillBackdrop();
}

void Renderer::fillBackdrop() {
    backdropSet_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, backdrop_.r, backdrop_.g, backdrop_.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

bool Renderer::drawComposed(Texture& texture, const SDL_Rect& src, float x, float y, float w, float h) {
    if (!targets_.empty() || src.x != 0 || src.y != 0 || src.w != texture.width() ||
        src.h != texture.height() || !inPixelRange(x, y, w, h))
        return false;
    // The whole pixels the renderer places the copy on.
    const int wi = int(w), hi = int(h), xi = int(x), yi = int(y);
    if (wi <= 0 || hi <= 0) return false;
    const bool scaled = wi != src.w || hi != src.h;
    // A scaled copy that lies wholly on the screen is blended while it is scaled, a little
    // differently from a blend after scaling: that one is drawn the ordinary way.
    if (scaled && xi >= 0 && yi >= 0 && xi + wi <= screenWidth_ && yi + hi <= screenHeight_) return false;
    Texture* composed = texture.composedOnto(backdrop_, wi, hi);
    if (!composed) return false;
    composed->setModulation({255, 255, 255}, 255, true);
    const SDL_FRect dst{x, y, float(wi), float(hi)};
    SDL_RenderCopyF(renderer_, composed->sdl(), nullptr, &dst);
    return true;
}

void Renderer::targetSize(int& w, int& h) const {
    if (targets_.empty()) {
        w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    } else {
        w = targets_.back().texture->width();
        h = targets_.back().texture->height();
    }
}

bool Renderer::softwareNearest(Texture& texture) const {
    if (!software_ || !keptCopies_) return false;
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    Uint32 format = 0;
    return SDL_GetTextureScaleMode(texture.sdl(), &mode) == 0 && mode == SDL_ScaleModeNearest &&
           SDL_QueryTexture(texture.sdl(), &format, nullptr, nullptr, nullptr) == 0 &&
           format == SDL_PIXELFORMAT_ARGB8888;
}

SDL_Texture* Renderer::scratch(Scratch& scratch, bool target, int w, int h) {
    // Kept at the largest size asked for, so that after the first frames none is made.
    constexpr long kMaxPixels = 4096L * 1024L;
    if (w <= 0 || h <= 0 || long(w) * long(h) > kMaxPixels) return nullptr;
    if (scratch.texture && scratch.width >= w && scratch.height >= h) return scratch.texture;
    // With room to spare, so that a picture pulsing in size does not make it again and again.
    auto roomy = [](int v) { return (v + 63) / 64 * 64; };
    const int width = std::max(roomy(w), scratch.width), height = std::max(roomy(h), scratch.height);
    if (long(width) * long(height) > kMaxPixels * 2) return nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!made) return nullptr;
    if (scratch.texture) SDL_DestroyTexture(scratch.texture);
    scratch = {made, width, height};
    return made;
}

bool Renderer::scaleToScratch(Texture& texture, const SDL_Rect& src, int w, int h, std::uint32_t* out) {
    SDL_Texture* target = scratch(scratchTarget_, true, w, h);
    if (!target) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    // A change of target drops the clip: it is put back for whatever was being drawn.
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
    if (ok) {
        // As the renderer scales before it blends, tints or turns: the plain pixels.
        texture.setUnmodulated();
        const SDL_Rect dst{0, 0, w, h};
        ok = SDL_RenderCopy(renderer_, texture.sdl(), &src, &dst) == 0;
        if (ok && out) ok = SDL_RenderReadPixels(renderer_, &dst, SDL_PIXELFORMAT_ARGB8888, out, w * 4) == 0;
    }
    SDL_SetRenderTarget(renderer_, previous);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    return ok;
}

bool Renderer::scaleInto(Texture& texture, Texture& target) {
    if (!texture.ready() || target.kind() != Texture::Kind::Target || !target.sdl()) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    bool ok = SDL_SetRenderTarget(renderer_, target.sdl()) == 0;
    if (ok) {
        texture.setUnmodulated();
        ok = SDL_RenderCopy(renderer_, texture.sdl(), nullptr, nullptr) == 0;
    }
    SDL_SetRenderTarget(renderer_, previous);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    return ok;
}

namespace {

// The renderer's turn of a picture by quarter turns (clockwise) and mirroring, pixel for
// pixel: the same walk over the source it makes.
void turnPixels(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dw, int dh, int dpitch,
                int turns, bool flipX, bool flipY) {
    const long pitch = flipY ? -long(sw) : long(sw);
    const long step = flipX ? -1 : 1;
    long incX = 0, incY = 0;
    int signX = 1, signY = 1;
    switch (turns) {
        case 0:
            incX = step, incY = pitch - sw * incX;
            break;
        case 1:
            incX = -pitch, incY = step - incX * sh, signY = -1;
            break;
        case 2:
            incX = -step, incY = -sw * incX - pitch, signX = signY = -1;
            break;
        default:
            incX = pitch, incY = -incX * sh - step, signX = -1;
            break;
    }
    if (flipX) signX = -signX;
    if (flipY) signY = -signY;
    long at = 0;
    if (signX < 0) at += sw - 1;
    if (signY < 0) at += long(sh - 1) * sw;
    for (int y = 0; y < dh; ++y, at += incY) {
        std::uint32_t* row = dst + long(y) * dpitch;
        for (int x = 0; x < dw; ++x, at += incX) row[x] = src[at];
    }
}

// Where the renderer places a picture of w x h turned by `angle` (a multiple of 90 degrees)
// about `centre`: the box of its turned pixel centres, as it computes it.
SDL_Rect turnedBox(int w, int h, double angle, SDL_FPoint centre) {
    const double radians = angle * (M_PI / 180.0);
    const double sine = std::sin(radians), cosine = std::cos(radians);
    auto turn = [&](double x, double y, double& tx, double& ty) {
        x -= double(centre.x);
        y -= double(centre.y);
        tx = cosine * x - sine * y;
        ty = sine * x + cosine * y;
        tx += double(centre.x);
        ty += double(centre.y);
    };
    double x0, x1, x2, x3, y0, y1, y2, y3;
    turn(0.5, 0.5, x0, y0);
    turn(w - 0.5, 0.5, x1, y1);
    turn(0.5, h - 0.5, x2, y2);
    turn(w - 0.5, h - 0.5, x3, y3);
    const int minX = int(std::floor(std::min(std::min(x0, x1), std::min(x2, x3))));
    const int minY = int(std::floor(std::min(std::min(y0, y1), std::min(y2, y3))));
    const bool sideways = (long(angle / 90) % 2) != 0;
    return {minX, minY, sideways ? h : w, sideways ? w : h};
}

}  // namespace

bool Renderer::scaledTurnedPixels(Texture& texture, int width, int height, int quarterTurns, bool flipX,
                                  bool flipY, std::uint32_t* out, int pitch) {
    if (!out || width <= 0 || height <= 0 || !texture.ready() || !softwareNearest(texture)) return false;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (scaledPixels_.size() < count) scaledPixels_.resize(std::max(count, std::size_t(256 * 256)));
    const SDL_Rect all{0, 0, texture.width(), texture.height()};
    if (!scaleToScratch(texture, all, width, height, scaledPixels_.data())) return false;
    const bool sideways = quarterTurns % 2 != 0;
    turnPixels(scaledPixels_.data(), width, height, out, sideways ? height : width, sideways ? width : height,
               pitch, quarterTurns, flipX, flipY);
    return true;
}

bool Renderer::drawScaledAtEdge(Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, Color3B color,
                                std::uint8_t opacity) {
    // The renderer cuts the rectangle to whole pixels; a copy at its own size, or one that lies
    // wholly on the target, it draws without a temporary picture.
    if (!inPixelRange(dst.x, dst.y, dst.w, dst.h)) return false;
    const SDL_Rect cut{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    if (cut.w <= 0 || cut.h <= 0 || (cut.w == src.w && cut.h == src.h)) return false;
    int tw = 0, th = 0;
    targetSize(tw, th);
    if (cut.x >= 0 && cut.y >= 0 && cut.x + cut.w <= tw && cut.y + cut.h <= th) return false;
    const SDL_FRect area{0, 0, float(tw), float(th)};
    if (!SDL_HasIntersectionF(&dst, &area) || !softwareNearest(texture)) return false;
    const bool whole = src.x == 0 && src.y == 0 && src.w == texture.width() && src.h == texture.height();
    if (Texture* copy = whole ? texture.scaledTurnedCopy(0, false, false, cut.w, cut.h) : nullptr) {
        // Kept at this size: one plain copy, and the picture itself keeps being drawn straight
        // onto the target (drawing it into a scratch picture as well would make the renderer set
        // up its copying again, and allocate, at every change of target).
        copy->setModulation(color, opacity, true);
        SDL_RenderCopy(renderer_, copy->sdl(), nullptr, &cut);
        return true;
    }
    // What the renderer does with its temporary picture: scaled unblended, then copied with the
    // picture's blending and tint.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(texture.sdl(), &mode);
    SDL_GetTextureColorMod(texture.sdl(), &r, &g, &b);
    SDL_GetTextureAlphaMod(texture.sdl(), &a);
    if (!scaleToScratch(texture, src, cut.w, cut.h, nullptr)) return false;
    SDL_Texture* scaled = scratchTarget_.texture;
    SDL_SetTextureBlendMode(scaled, mode);
    SDL_SetTextureColorMod(scaled, r, g, b);
    SDL_SetTextureAlphaMod(scaled, a);
    const SDL_Rect part{0, 0, cut.w, cut.h};
    SDL_RenderCopy(renderer_, scaled, &part, &cut);
    return true;
}

bool Renderer::drawUnscaledCopy(Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, Color3B color,
                                std::uint8_t opacity) {
    if (!software_ || !inPixelRange(dst.x, dst.y, dst.w, dst.h)) return false;
    const SDL_Rect cut{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    if (cut.w != src.w || cut.h != src.h) {
        texture.setDrawnScaled();
        return false;
    }
    // A picture that pulses in size now and then lands on its own size: the renderer would set
    // up its copying for that and for scaling again (allocating) each time. The same pixels
    // come from a copy kept for this size, which is only ever copied at its own size.
    const bool whole = src.x == 0 && src.y == 0 && src.w == texture.width() && src.h == texture.height();
    if (!whole || !texture.drawnScaled() || !softwareNearest(texture)) return false;
    Texture* copy = texture.scaledTurnedCopy(0, false, false, cut.w, cut.h);
    if (!copy) return false;
    copy->setModulation(color, opacity, true);
    const SDL_FRect at{dst.x, dst.y, float(cut.w), float(cut.h)};
    SDL_RenderCopyF(renderer_, copy->sdl(), nullptr, &at);
    return true;
}

bool Renderer::drawTurnedScaled(Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                                int flip, Color3B color, std::uint8_t opacity) {
    if (!software_ || src.x != 0 || src.y != 0 || src.w != texture.width() || src.h != texture.height())
        return false;
    if (!inPixelRange(dst.x, dst.y, dst.w, dst.h) || !(std::fabs(angle) < 1e9)) return false;
    // Quarter turns only (the renderer's exact path), and not the plain copy it hands on.
    const long quarters = long(angle / 90);
    if (double(quarters) != angle / 90) return false;
    if (flip == SDL_FLIP_NONE && double(long(angle / 360)) == angle / 360) return false;
    const int turns = int(((quarters % 4) + 4) % 4);
    const SDL_Rect cut{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    if (cut.w <= 0 || cut.h <= 0 || !softwareNearest(texture)) return false;
    const SDL_Rect box = turnedBox(cut.w, cut.h, angle, {dst.w / 2.0f, dst.h / 2.0f});
    const SDL_Rect placed{cut.x + box.x, cut.y + box.y, box.w, box.h};
    const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (flip & SDL_FLIP_VERTICAL) != 0;
    if (Texture* copy = texture.scaledTurnedCopy(turns, flipX, flipY, cut.w, cut.h)) {
        copy->setModulation(color, opacity);
        SDL_RenderCopy(renderer_, copy->sdl(), nullptr, &placed);
        return true;
    }
    // Not kept: turned into the scratch picture for this draw.
    SDL_Texture* turned = scratch(scratchPicture_, false, box.w, box.h);
    if (!turned) return false;
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect part{0, 0, box.w, box.h};
    if (SDL_LockTexture(turned, &part, &pixels, &pitch) != 0) return false;
    const bool ok = scaledTurnedPixels(texture, cut.w, cut.h, turns, flipX, flipY,
                                       static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(turned);
    if (!ok) return false;
    SDL_SetTextureBlendMode(turned, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(turned, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(turned, opacity);
    SDL_RenderCopy(renderer_, turned, &part, &placed);
    return true;
}

SDL_Surface* Renderer::readPixels(Texture& texture) {
    return readPixels(texture, {0, 0, float(texture.width()), float(texture.height())});
}

SDL_Surface* Renderer::readPixels(Texture& texture, Rect region) {
    if (!texture.ready()) return nullptr;
    const SDL_Rect area{int(region.origin.x), int(region.origin.y), int(region.size.width),
                        int(region.size.height)};
    const int w = area.w, h = area.h;
    if (area.x < 0 || area.y < 0 || w <= 0 || h <= 0 || area.x + w > texture.width() ||
        area.y + h > texture.height())
        return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    // A change of target drops the clip: it is put back for whatever was being drawn.
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_Texture* scratch = nullptr;
    bool ok = true;
    if (texture.kind() == Texture::Kind::Target) {
        ok = SDL_SetRenderTarget(renderer_, texture.sdl()) == 0;
    } else {
        // A picture is copied as it is (no blending, no tint) onto a scratch target first.
        scratch = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        ok = scratch && SDL_SetRenderTarget(renderer_, scratch) == 0;
        if (ok) {
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            Uint8 r = 255, g = 255, b = 255, a = 255;
            SDL_GetTextureBlendMode(texture.sdl(), &mode);
            SDL_GetTextureColorMod(texture.sdl(), &r, &g, &b);
            SDL_GetTextureAlphaMod(texture.sdl(), &a);
            SDL_SetTextureBlendMode(texture.sdl(), SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(texture.sdl(), 255, 255, 255);
            SDL_SetTextureAlphaMod(texture.sdl(), 255);
            ok = SDL_RenderCopy(renderer_, texture.sdl(), &area, nullptr) == 0;
            SDL_SetTextureBlendMode(texture.sdl(), mode);
            SDL_SetTextureColorMod(texture.sdl(), r, g, b);
            SDL_SetTextureAlphaMod(texture.sdl(), a);
        }
    }
    if (ok)
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    if (scratch) SDL_DestroyTexture(scratch);
    if (!ok) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

void Renderer::drawQuad(Texture& texture, const QuadSource& source, Size size, const Affine& toDesign,
                        Color3B color, std::uint8_t opacity, bool flipX, bool flipY) {
    // Drawn over a left-out fill: composed onto it where that can be done, else over the fill.
    const bool backdrop = std::exchange(backdropSet_, false);
    if (!texture.valid() || opacity == 0 || size.width <= 0 || size.height <= 0 || !texture.ready()) {
        if (backdrop) fillBackdrop();
        return;
    }
    // Local quad (0,0)-(w,h), y up, mapped to pixels. Flips mirror the quad in place.
    Affine local = Affine::identity();
    if (flipX) local = Affine{-1, 0, 0, 1, size.width, 0} * local;
    if (flipY) local = Affine{1, 0, 0, -1, 0, size.height} * local;
    if (source.rotated) {
        // The picture is stored a quarter turn clockwise (its left edge along the stored
        // top edge): stored (u, v) is picture (width - v, u).
        local = local * Affine{0, 1, -1, 0, size.width, 0};
    }
    const Affine m = projection_ * toDesign * local;
    const float w = source.rotated ? size.height : size.width;
    const float h = source.rotated ? size.width : size.height;

    texture.setModulation(color, opacity);
    const SDL_Rect src{int(source.rect.origin.x), int(source.rect.origin.y), int(source.rect.size.width),
                       int(source.rect.size.height)};
    ++drawCalls_;

    // Picture's top-left corner (local (0, h)) and its axes in pixels.
    const Vec2 ax{m.a, m.b};    // per unit of picture x
    const Vec2 ay{-m.c, -m.d};  // per unit of picture row (downward)
    const bool upright = std::fabs(m.b) < kEpsilon && std::fabs(m.c) < kEpsilon && m.a > 0 && m.d < 0;
    if (backdrop && !upright) fillBackdrop();
    if (drawTurnedCopy(texture, src, m, w, h, color, opacity)) return;
    if (std::fabs(m.b) < kEpsilon && std::fabs(m.c) < kEpsilon) {
        const float x0 = m.tx, x1 = m.tx + m.a * w;
        const float y0 = m.ty + m.d * h, y1 = m.ty;
        const SDL_FRect dst{std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        // Wholly off the target (a panel parked above the screen): nothing shows, and the
        // renderer would still scale it whole into a temporary picture.
        int tw = 0, th = 0;
        targetSize(tw, th);
        const SDL_FRect area{0, 0, float(tw), float(th)};
        if (inPixelRange(dst.x, dst.y, dst.w, dst.h) && !SDL_HasIntersectionF(&dst, &area)) {
            if (backdrop) fillBackdrop();
            return;
        }
        int flip = SDL_FLIP_NONE;
        if (m.a < 0) flip |= SDL_FLIP_HORIZONTAL;
        if (m.d > 0) flip |= SDL_FLIP_VERTICAL;
        if (flip == SDL_FLIP_NONE) {
            if (backdrop && color == Color3B{255, 255, 255} && opacity == 255 &&
                drawComposed(texture, src, dst.x, dst.y, dst.w, dst.h))
                return;
            if (backdrop) fillBackdrop();
            texture.setModulation(color, opacity, true);
            if (!drawScaledAtEdge(texture, src, dst, color, opacity) &&
                !drawUnscaledCopy(texture, src, dst, color, opacity))
                SDL_RenderCopyF(renderer_, texture.sdl(), &src, &dst);
        } else if (!drawTurnedScaled(texture, src, dst, 0, flip, color, opacity)) {
            texture.setModulation(color, opacity);
            SDL_RenderCopyExF(renderer_, texture.sdl(), &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        }
        return;
    }
    const float dot = ax.x * ay.x + ax.y * ay.y;
    const float sx = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    const float sy = std::sqrt(ay.x * ay.x + ay.y * ay.y);
    if (std::fabs(dot) < kEpsilon * sx * sy + kEpsilon) {
        // Rotation (and scale) without shear: one rotated copy about the quad's centre.
        const float det = ax.x * ay.y - ax.y * ay.x;  // > 0 when not mirrored on screen
        const Vec2 centre = m.apply({w * 0.5f, h * 0.5f});
        const SDL_FRect dst{centre.x - sx * w * 0.5f, centre.y - sy * h * 0.5f, sx * w, sy * h};
        double angle = double(std::atan2(ax.y, ax.x)) * 180.0 / M_PI;
        // The software renderer has an exact path for quarter turns only: snap to it.
        const double quarter = std::round(angle / 90.0) * 90.0;
        if (std::fabs(angle - quarter) < 1e-3) angle = quarter;
        const SDL_RendererFlip flip = det < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        if (drawTurnedScaled(texture, src, dst, angle, flip, color, opacity)) return;
        texture.setModulation(color, opacity);
        SDL_RenderCopyExF(renderer_, texture.sdl(), &src, &dst, angle, nullptr, flip);
        return;
    }
    // General affine: two textured triangles.
    const float tw = float(texture.width()), th = float(texture.height());
    const float u0 = float(src.x) / tw, u1 = float(src.x + src.w) / tw;
    const float v0 = float(src.y) / th, v1 = float(src.y + src.h) / th;
    const SDL_Color c{color.r, color.g, color.b, opacity};
    const Vec2 p00 = m.apply({0, h}), p10 = m.apply({w, h}), p01 = m.apply({0, 0}), p11 = m.apply({w, 0});
    const SDL_Vertex v[4] = {{{p00.x, p00.y}, c, {u0, v0}},
                             {{p10.x, p10.y}, c, {u1, v0}},
                             {{p01.x, p01.y}, c, {u0, v1}},
                             {{p11.x, p11.y}, c, {u1, v1}}};
    static const int indices[6] = {0, 1, 2, 1, 3, 2};
    texture.setModulation({255, 255, 255}, 255);
    SDL_RenderGeometry(renderer_, texture.sdl(), v, 4, indices, 6);
}

bool Renderer::drawTurnedCopy(Texture& texture, const SDL_Rect& src, const Affine& m, float w, float h,
                              Color3B color, std::uint8_t opacity) {
    // Only whole pictures at a quarter turn or mirrored: the software renderer turns such
    // copies through scratch pictures each time, a turned copy made once is far cheaper.
    if (src.x != 0 || src.y != 0 || src.w != texture.width() || src.h != texture.height()) return false;
    auto unit = [](float v) { return std::fabs(v) < kEpsilon ? 0 : v > 0 ? 1 : -1; };
    const int ux = unit(m.a), uy = unit(m.b), vx = unit(-m.c), vy = unit(-m.d);
    const bool axisAligned = (ux == 0) != (uy == 0) && (vx == 0) != (vy == 0) && (ux == 0) != (vx == 0);
    if (!axisAligned || (ux == 1 && vy == 1)) return false;  // not a quarter turn, or needs no turning
    // Unscaled only (pixel for pixel, as rooms are baked): scaled copies keep the renderer's sampling.
    const float su = std::fabs(m.a) + std::fabs(m.b), sv = std::fabs(m.c) + std::fabs(m.d);
    if (std::fabs(su - 1) > kEpsilon || std::fabs(sv - 1) > kEpsilon) return false;
    Texture* copy = texture.orientedCopy(ux, uy, vx, vy);
    if (!copy) return false;
    const Vec2 corners[4] = {m.apply({0, 0}), m.apply({w, 0}), m.apply({0, h}), m.apply({w, h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::fmin(x0, c.x), x1 = std::fmax(x1, c.x), y0 = std::fmin(y0, c.y), y1 = std::fmax(y1, c.y);
    }
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    copy->setModulation(color, opacity, true);
    SDL_RenderCopyF(renderer_, copy->sdl(), nullptr, &dst);
    return true;
}

void Renderer::drawQuads(Texture& texture, const QuadSource& source, std::span<const Rect> rects,
                         const Affine& toDesign, Color3B color, std::uint8_t opacity) {
    if (!texture.valid() || opacity == 0 || !texture.ready()) return;
    const Affine m = projection_ * toDesign;
    // Turned or mirrored batches go quad by quad, the way single quads are drawn.
    if (source.rotated || std::fabs(m.b) >= kEpsilon || std::fabs(m.c) >= kEpsilon || m.a < 0 || m.d > 0) {
        for (const Rect& r : rects) {
            drawQuad(texture, source, r.size, toDesign * Affine::translation(r.origin.x, r.origin.y), color,
                     opacity, false, false);
        }
        return;
    }
    texture.setModulation(color, opacity);
    const SDL_Rect src{int(source.rect.origin.x), int(source.rect.origin.y), int(source.rect.size.width),
                       int(source.rect.size.height)};
    texture.setModulation(color, opacity, true);
    for (const Rect& r : rects) {
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        // The same corners drawQuad finds for a quad placed at r.origin.
        const float x0 = m.a * r.origin.x + m.tx, x1 = x0 + m.a * r.size.width;
        const float y1 = m.d * r.origin.y + m.ty, y0 = y1 + m.d * r.size.height;
        const SDL_FRect dst{std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        ++drawCalls_;
        SDL_RenderCopyF(renderer_, texture.sdl(), &src, &dst);
    }
}

void Renderer::drawParts(Texture& texture, std::span<const Rect> parts, const Affine& toDesign) {
    if (parts.empty() || !texture.valid() || !texture.ready()) return;
    const Affine m = projection_ * toDesign;
    // Picture units to pixels: x grows right, and picture y (up) maps to rows going down.
    if (std::fabs(m.b) >= kEpsilon || std::fabs(m.c) >= kEpsilon || m.a <= 0 || m.d >= 0) return;
    int tw = 0, th = 0;
    targetSize(tw, th);
    const int pictureHeight = texture.height();
    texture.setModulation({255, 255, 255}, 255, true);
    for (const Rect& part : parts) {
        const float px0 = m.a * part.origin.x + m.tx, px1 = m.a * part.maxX() + m.tx;
        const float py0 = m.d * part.maxY() + m.ty, py1 = m.d * part.origin.y + m.ty;
        if (!inPixelRange(px0, py0, px1 - px0, py1 - py0)) continue;
        int x0 = int(std::lround(px0)), x1 = int(std::lround(px1));
        int y0 = int(std::lround(py0)), y1 = int(std::lround(py1));
        if (x1 <= 0 || y1 <= 0 || x0 >= tw || y0 >= th || x1 <= x0 || y1 <= y0) continue;
        // Stored rows run from the top; a part cut at the target's edge takes the same share
        // of its picture, so nothing is drawn past the edge.
        float sx0 = part.origin.x, sx1 = part.maxX();
        float sy0 = float(pictureHeight) - part.maxY(), sy1 = float(pictureHeight) - part.origin.y;
        const float perX = (sx1 - sx0) / float(x1 - x0), perY = (sy1 - sy0) / float(y1 - y0);
        if (x0 < 0) sx0 -= float(x0) * perX, x0 = 0;
        if (y0 < 0) sy0 -= float(y0) * perY, y0 = 0;
        if (x1 > tw) sx1 -= float(x1 - tw) * perX, x1 = tw;
        if (y1 > th) sy1 -= float(y1 - th) * perY, y1 = th;
        const int sx = int(std::lround(sx0)), sy = int(std::lround(sy0));
        const SDL_Rect src{sx, sy, std::max(1, int(std::lround(sx1)) - sx),
                           std::max(1, int(std::lround(sy1)) - sy)};
        const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        ++drawCalls_;
        SDL_RenderCopy(renderer_, texture.sdl(), &src, &dst);
    }
}

void Renderer::fillParts(std::span<const Rect> parts, const Affine& toDesign, Color4B color) {
    if (parts.empty() || color.a == 0) return;
    const Affine m = projection_ * toDesign;
    if (std::fabs(m.b) >= kEpsilon || std::fabs(m.c) >= kEpsilon) return;
    int tw = 0, th = 0;
    targetSize(tw, th);
    fillRects_.clear();
    for (const Rect& part : parts) {
        const float ax = m.a * part.origin.x + m.tx, bx = m.a * part.maxX() + m.tx;
        const float ay = m.d * part.origin.y + m.ty, by = m.d * part.maxY() + m.ty;
        const float px0 = std::fmin(ax, bx), px1 = std::fmax(ax, bx);
        const float py0 = std::fmin(ay, by), py1 = std::fmax(ay, by);
        if (!inPixelRange(px0, py0, px1 - px0, py1 - py0)) continue;
        const int x0 = std::max(0, int(std::lround(px0))), x1 = std::min(tw, int(std::lround(px1)));
        const int y0 = std::max(0, int(std::lround(py0))), y1 = std::min(th, int(std::lround(py1)));
        if (x1 <= x0 || y1 <= y0) continue;
        fillRects_.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    if (fillRects_.empty()) return;
    ++drawCalls_;
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRects(renderer_, fillRects_.data(), int(fillRects_.size()));
}

void Renderer::copyPixels(Texture& texture, int x, int y, std::uint8_t opacity, bool replace) {
    if (!texture.valid() || opacity == 0 || !texture.ready()) return;
    if (replace) {
        texture.setUnmodulated();
    } else {
        texture.setModulation({255, 255, 255}, opacity, true);
    }
    const SDL_Rect dst{x, y, texture.width(), texture.height()};
    ++drawCalls_;
    SDL_RenderCopy(renderer_, texture.sdl(), nullptr, &dst);
}

void Renderer::copyPixelsPart(Texture& texture, int srcX, int srcY, int w, int h, int x, int y,
                              std::uint8_t opacity) {
    if (!texture.valid() || opacity == 0 || !texture.ready() || w <= 0 || h <= 0) return;
    texture.setModulation({255, 255, 255}, opacity, true);
    const SDL_Rect src{srcX, srcY, w, h}, dst{x, y, w, h};
    ++drawCalls_;
    SDL_RenderCopy(renderer_, texture.sdl(), &src, &dst);
}

void Renderer::fillQuad(Size size, const Affine& toDesign, Color4B color) {
    if (color.a == 0 || size.width <= 0 || size.height <= 0) return;
    const Affine m = projection_ * toDesign;
    ++drawCalls_;
    if (std::fabs(m.b) < kEpsilon && std::fabs(m.c) < kEpsilon) {
        const float x0 = m.tx, x1 = m.tx + m.a * size.width;
        const float y0 = m.ty, y1 = m.ty + m.d * size.height;
        const SDL_FRect rect{std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        if (color.a == 255) {
            // Fully opaque: a plain fill, far quicker than blending every pixel in software.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRectF(renderer_, &rect);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        } else {
            SDL_RenderFillRectF(renderer_, &rect);
        }
        return;
    }
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const Vec2 p[4] = {m.apply({0, 0}), m.apply({size.width, 0}), m.apply({0, size.height}),
                       m.apply({size.width, size.height})};
    const SDL_Vertex v[4] = {{{p[0].x, p[0].y}, c, {0, 0}},
                             {{p[1].x, p[1].y}, c, {0, 0}},
                             {{p[2].x, p[2].y}, c, {0, 0}},
                             {{p[3].x, p[3].y}, c, {0, 0}}};
    static const int indices[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
}

}  // namespace ct
