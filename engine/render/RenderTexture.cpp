/*
 * Gives a scene node its own offscreen texture, which nodes can be drawn into and which then
 * appears in the scene like a picture. Drawing is bracketed by begin() and end(), which push and
 * pop the texture on the current Renderer's target stack; clear() works only between them. The
 * drawing_ flag ties these calls together and also keeps draw() from running meanwhile.
 */
#include "engine/render/RenderTexture.h"

#include <SDL.h>

#include "engine/render/Renderer.h"

namespace ct {

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    RefPtr<Texture> texture = Texture::createTarget(width, height);
    if (!texture) return nullptr;
    RefPtr<RenderTexture> target(new RenderTexture());
    target->texture_ = texture;
    target->setContentSize(texture->contentSize());
    return target;
}

// A second begin() before end() is ignored, so the stack holds one entry per texture. Height 480
// on a 960-pixel-high texture draws at scale 2.
void RenderTexture::begin(float designHeight) {
    Renderer* renderer = Renderer::current();
    if (!renderer || drawing_) return;
    renderer->pushTarget(texture_.get(), designHeight > 0 ? designHeight : float(texture_->height()));
    drawing_ = true;
}

void RenderTexture::clear(Color4B color) {
    Renderer* renderer = Renderer::current();
    if (!renderer || !drawing_) return;
    SDL_SetRenderDrawBlendMode(renderer->sdl(), SDL_BLENDMODE_NONE);
    renderer->clear(color);
    // Translucent fills in Renderer set no blend mode themselves and count on finding this one.
    SDL_SetRenderDrawBlendMode(renderer->sdl(), SDL_BLENDMODE_BLEND);
}

// popTarget() drops whichever target is on top, so nested textures must end in reverse order of
// their begin().
void RenderTexture::end() {
    Renderer* renderer = Renderer::current();
    if (!renderer || !drawing_) return;
    renderer->popTarget();
    drawing_ = false;
}

RefPtr<Sprite> RenderTexture::sprite() const {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(texture_.get());
    sprite->setAnchorPoint({0, 0});
    return sprite;
}

bool RenderTexture::readPixels(Image& out) const {
    Renderer* renderer = Renderer::current();
    if (!renderer) return false;
    const int w = texture_->width(), h = texture_->height();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer->sdl());
    // Bound directly in SDL, past the Renderer's stack, so its projection stays unchanged.
    SDL_SetRenderTarget(renderer->sdl(), texture_->sdl());
    const int status = SDL_RenderReadPixels(renderer->sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888,
                                            surface->pixels, surface->pitch);
    SDL_SetRenderTarget(renderer->sdl(), previous);
    if (status != 0) {
        SDL_FreeSurface(surface);
        return false;
    }
    return out.initWithSurface(surface);
}

void RenderTexture::draw(Renderer& renderer, const Affine& transform, std::uint8_t opacity) {
    // A texture cannot be the render target and the source of a copy at once.
    if (!texture_ || drawing_) return;
    // Shown the right way up over the node's box.
    const Affine upright = transform * Affine{1, 0, 0, -1, 0, float(texture_->height())};
    const Rect whole{0, 0, float(texture_->width()), float(texture_->height())};
    renderer.drawQuad(*texture_, {whole, false}, texture_->contentSize(), upright, color(), opacity, false,
                      false);
}

}  // namespace ct
