#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/Renderer.h"

namespace ct {
namespace {

bool hasPaletteAlpha(const SDL_Surface* surface) {
    const SDL_Palette* palette = surface->format->palette;
    for (int i = 0; i < palette->ncolors; ++i) {
        if (palette->colors[i].a != 255) return true;
    }
    return false;
}

}  // namespace

Image::~Image() {
    if (surface_) SDL_FreeSurface(surface_);
}

bool Image::initWithBytes(std::span<const std::uint8_t> bytes) {
    if (surface_) SDL_FreeSurface(std::exchange(surface_, nullptr));
    error_.clear();
    if (bytes.empty()) {
        error_ = "is empty";
        return false;
    }
    // The header's declared size is checked before the decoder allocates anything for it.
    if (auto problem = pictureProblem(bytes)) {
        error_ = std::move(*problem);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded) {
        error_ = std::string("cannot be decoded: ") + IMG_GetError();
        return false;
    }
    if (!initWithSurface(decoded)) {
        error_ = "cannot be converted to 32-bit pixels";
        return false;
    }
    return true;
}

bool Image::initWithFile(const std::string& path) {
    if (surface_) SDL_FreeSurface(std::exchange(surface_, nullptr));
    FileRead read = FileUtils::readFile(path, FileKind::Picture);
    if (read) initWithBytes(read.bytes);
    if (!read) error_ = std::move(read.error);
    if (!error_.empty()) logf("picture file %s %s", path.c_str(), error_.c_str());
    return error_.empty();
}

bool Image::initWithSurface(SDL_Surface* surface) {
    if (surface_) SDL_FreeSurface(std::exchange(surface_, nullptr));
    if (!surface) return false;
    // A picture without alpha channel or colour key is opaque: drawn as a plain copy.
    opaque_ =
        surface->format->Amask == 0 && !SDL_HasColorKey(surface) &&
        !(surface->format->palette && surface->format->palette->ncolors > 0 && hasPaletteAlpha(surface));
    // In the renderers' own layout, so uploads and draws need no conversion.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return false;
    }
    surface_ = surface;
    return true;
}

int Image::width() const {
    return surface_ ? surface_->w : 0;
}
int Image::height() const {
    return surface_ ? surface_->h : 0;
}
bool Image::savePng(const std::string& path) const {
    return surface_ && IMG_SavePNG(surface_, path.c_str()) == 0;
}

SDL_Surface* Image::releaseSurface() {
    return std::exchange(surface_, nullptr);
}

Texture::~Texture() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (pixels_) SDL_FreeSurface(pixels_);
}

bool Texture::upload(SDL_Surface* surface) {
    Renderer* renderer = Renderer::current();
    if (!renderer || !surface) return false;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer->sdl(), surface);
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    blended_ = true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = texture;
    width_ = surface->w;
    height_ = surface->h;
    color_ = {255, 255, 255};
    alpha_ = 255;
    return true;
}

RefPtr<Texture> Texture::createWithImage(const Image& image) {
    if (image.empty()) return nullptr;
    RefPtr<Texture> texture(new Texture());
    texture->opaque_ = image.opaque();
    SDL_Surface* copy = SDL_DuplicateSurface(image.surface());
    if (!copy || !texture->upload(copy)) {
        if (copy) SDL_FreeSurface(copy);
        return nullptr;
    }
    texture->pixels_ = copy;
    return texture;
}

RefPtr<Texture> Texture::createWithFile(const std::string& path) {
    Image image;
    if (path.empty() || !image.initWithFile(path)) return nullptr;
    return createWithImage(std::move(image));
}

RefPtr<Texture> Texture::createWithImage(Image&& image) {
    if (image.empty()) return nullptr;
    RefPtr<Texture> texture(new Texture());
    texture->opaque_ = image.opaque();
    SDL_Surface* pixels = image.releaseSurface();
    if (!texture->upload(pixels)) {
        SDL_FreeSurface(pixels);
        return nullptr;
    }
    texture->pixels_ = pixels;
    return texture;
}

RefPtr<Texture> Texture::createTarget(int width, int height) {
    Renderer* renderer = Renderer::current();
    if (!renderer || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* sdlTexture =
        SDL_CreateTexture(renderer->sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!sdlTexture) return nullptr;
    RefPtr<Texture> texture(new Texture());
    texture->texture_ = sdlTexture;
    texture->kind_ = Kind::Target;
    texture->width_ = width;
    texture->height_ = height;
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    // The software renderer hands out zeroed memory; video memory must be cleared.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer->sdl(), &info);
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) texture->restore();
    return texture;
}

RefPtr<Texture> Texture::createEmpty() {
    return RefPtr<Texture>(new Texture());
}

void Texture::restore() {
    Renderer* renderer = Renderer::current();
    if (!renderer) return;
    if (kind_ == Kind::Static) {
        if (pixels_) upload(pixels_);
        return;
    }
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer->sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     width_, height_);
        if (!texture_) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer->sdl());
    SDL_SetRenderTarget(renderer->sdl(), texture_);
    SDL_SetRenderDrawColor(renderer->sdl(), 0, 0, 0, 0);
    SDL_RenderClear(renderer->sdl());
    SDL_SetRenderTarget(renderer->sdl(), previous);
}

RefPtr<Texture> Texture::copyMapped(Rect region, int ux, int uy, int vx, int vy) const {
    if (kind_ != Kind::Static || !pixels_ || pixels_->format->format != SDL_PIXELFORMAT_ARGB8888)
        return nullptr;
    const int x0 = int(region.origin.x), y0 = int(region.origin.y);
    const int w = int(region.size.width), h = int(region.size.height);
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > width_ || y0 + h > height_) return nullptr;
    const bool turned = ux == 0;  // columns run up or down: width and height swap
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, turned ? h : w, turned ? w : h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int v = 0; v < h; ++v) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels_->pixels) +
                                                          (y0 + v) * pixels_->pitch) +
                          x0;
        for (int u = 0; u < w; ++u) {
            const int x = (ux > 0 ? u : ux < 0 ? w - 1 - u : 0) + (vx > 0 ? v : vx < 0 ? h - 1 - v : 0);
            const int y = (uy > 0 ? u : uy < 0 ? w - 1 - u : 0) + (vy > 0 ? v : vy < 0 ? h - 1 - v : 0);
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch)[x] = row[u];
        }
    }
    RefPtr<Texture> copy(new Texture());
    copy->opaque_ = opaque_;
    if (!copy->upload(out)) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    copy->pixels_ = out;
    return copy;
}

RefPtr<Texture> Texture::regionCopy(Rect rect, bool turnedBack) const {
    // Stored a quarter turn clockwise: its columns run up the picture, its rows to the right.
    return turnedBack ? copyMapped(rect, 0, -1, 1, 0) : copyMapped(rect, 1, 0, 0, 1);
}

Texture* Texture::orientedCopy(int ux, int uy, int vx, int vy) {
    // One slot per orientation: turned or not, and the sign of each axis.
    const bool columnsNegative = ux + uy < 0, rowsNegative = vx + vy < 0;
    const std::size_t index = (ux == 0 ? 4u : 0u) | (columnsNegative ? 2u : 0u) | (rowsNegative ? 1u : 0u);
    if (!oriented_[index])
        oriented_[index] = copyMapped({0, 0, float(width_), float(height_)}, ux, uy, vx, vy);
    return oriented_[index].get();
}

void Texture::setModulation(Color3B color, std::uint8_t alpha, bool plainCopy) {
    if (!texture_) return;
    // An opaque picture drawn straight at full opacity is a plain copy, much cheaper than a
    // blend; turned or mirrored copies blend, as the renderer needs for their corners.
    const bool blend = !(plainCopy && opaque_ && alpha == 255);
    if (blend != blended_) {
        SDL_SetTextureBlendMode(texture_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        blended_ = blend;
    }
    if (color != color_) {
        SDL_SetTextureColorMod(texture_, color.r, color.g, color.b);
        color_ = color;
    }
    if (alpha != alpha_) {
        SDL_SetTextureAlphaMod(texture_, alpha);
        alpha_ = alpha;
    }
}

}  // namespace ct
