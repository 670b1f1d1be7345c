#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Renderer.h"

#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ct {
namespace {

// The w x h region at (x0, y0) of `from` (32-bit) in a new ARGB surface in which the region's
// column axis runs along (ux, uy) and its row axis along (vx, vy), each a unit pixel step.
SDL_Surface* mapRegion(const SDL_Surface* from, int x0, int y0, int w, int h, int ux, int uy, int vx,
                       int vy) {
    const bool turned = ux == 0;  // columns run up or down: width and height swap
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, turned ? h : w, turned ? w : h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int v = 0; v < h; ++v) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) +
                                                          (y0 + v) * from->pitch) +
                          x0;
        for (int u = 0; u < w; ++u) {
            const int x = (ux > 0 ? u : ux < 0 ? w - 1 - u : 0) + (vx > 0 ? v : vx < 0 ? h - 1 - v : 0);
            const int y = (uy > 0 ? u : uy < 0 ? w - 1 - u : 0) + (vy > 0 ? v : vy < 0 ? h - 1 - v : 0);
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch)[x] = row[u];
        }
    }
    return out;
}

bool hasPaletteAlpha(const SDL_Surface* surface) {
    const SDL_Palette* palette = surface->format->palette;
    // Looks at every palette entry, used or not; a false alarm is settled later by the pixel scan.
    for (int i = 0; i < palette->ncolors; ++i) {
        if (palette->colors[i].a != 255) return true;
    }
    return false;
}

// Any pixel of a 32-bit ARGB surface below full alpha.
bool hasTransparentPixel(const SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] >> 24) != 0xff) return true;
        }
    }
    return false;
}

}  // namespace

Image::~Image() {
    if (surface_) SDL_FreeSurface(surface_);
}

bool Image::initWithBytes(std::span<const std::uint8_t> bytes) {
    // The old picture goes first, so a failed decode leaves the image empty, not showing earlier
    // pixels.
    if (surface_) SDL_FreeSurface(std::exchange(surface_, nullptr));
    error_.clear();
    warning_.clear();
    if (bytes.empty()) {
        error_ = "is empty";
        return false;
    }
    // The header's declared size is checked before the decoder allocates anything for it.
    if (auto problem = pictureProblem(bytes)) {
        error_ = std::move(*problem);
        return false;
    }
    SDL_Surface* decoded = nullptr;
    bool knownOpaque = false;  // the decoder saw no alpha at all: no pixel needs a look
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
        // Our own libpng reader: its reasons become the message (the image library's
        // would print libpng's lines on stderr and say only that the file is unreadable).
        PngDecoded png = decodePng(bytes);
        if (!png.surface) {
            error_ = "cannot be decoded: " + png.error;
            return false;
        }
        warning_ = std::move(png.warning);
        decoded = png.surface;
        knownOpaque = png.opaque;
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!rw) {
            error_ = SDL_GetError();
            return false;
        }
        decoded = IMG_Load_RW(rw, 1);
        if (!decoded) {
            error_ = std::string("cannot be decoded: ") + IMG_GetError();
            return false;
        }
    }
    // Takes over decoded whatever the outcome, so there is nothing to free here on failure.
    if (!initWithSurface(decoded, knownOpaque)) {
        error_ = "cannot be converted to 32-bit pixels";
        return false;
    }
    return true;
}

bool Image::initWithFile(const std::string& path) {
    if (surface_) SDL_FreeSurface(std::exchange(surface_, nullptr));
    FileRead read = FileUtils::readFile(path, FileKind::Picture);
    if (read) (void)initWithBytes(read.bytes);  // a failure is kept in error_
    if (!read) error_ = std::move(read.error);
    if (!error_.empty()) logf("picture file %s %s", path.c_str(), error_.c_str());
    if (!warning_.empty()) logf("picture file %s decoded with a warning: %s", path.c_str(), warning_.c_str());
    return error_.empty();
}

bool Image::initWithSurface(SDL_Surface* surface) {
    return initWithSurface(surface, false);
}

// Owns surface from the call on and frees it if conversion fails. A null surface just empties the
// image and returns false, which createWithImage(Image&&) uses to drop the pixels early.
bool Image::initWithSurface(SDL_Surface* surface, bool knownOpaque) {
    if (surface_) SDL_FreeSurface(std::exchange(surface_, nullptr));
    if (!surface) return false;
    // A picture without alpha channel or colour key is opaque: drawn as a plain copy.
    opaque_ =
        surface->format->Amask == 0 && !SDL_HasColorKey(surface) &&
        !(surface->format->palette && surface->format->palette->ncolors > 0 && hasPaletteAlpha(surface));
    // In the renderers' own layout, so uploads and draws need no conversion.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // opaque_ had to be read from the original format first, since the converted surface
        // always has an alpha mask.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return false;
    }
    surface_ = surface;
    // An alpha channel that is full everywhere is no transparency: copied as it is, the same
    // pixels come out (a blend at full alpha is a copy).
    if (!opaque_) opaque_ = knownOpaque || !hasTransparentPixel(surface_);
    return true;
}

int Image::width() const {
    return surface_ ? surface_->w : 0;
}
int Image::height() const {
    return surface_ ? surface_->h : 0;
}
namespace {

// An SDL stream that appends what is written to a byte vector.
SDL_RWops* appendingStream(std::vector<std::uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = &out;
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), from, from + size * count);
        return count;
    };
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return Sint64(static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
        return Sint64(static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

bool Image::savePng(const std::string& path, std::string* error) const {
    std::string why;
    // Encoded in memory, then written with every write and the close checked: a full disk
    // or a failing file is reported instead of leaving an empty file behind in silence.
    std::vector<std::uint8_t> png;
    SDL_RWops* stream = surface_ ? appendingStream(png) : nullptr;
    if (!surface_) {
        why = "there is no picture";
    } else if (!stream || IMG_SavePNG_RW(surface_, stream, 1) != 0) {
        why = std::string("cannot be encoded: ") + IMG_GetError();
    } else {
        writeWholeFile(path, {reinterpret_cast<const char*>(png.data()), png.size()}, why);
    }
    if (error) *error = why;
    return why.empty();
}

SDL_Surface* Image::releaseSurface() {
    // The caller now owns the surface and must free it; the image reads as empty.
    return std::exchange(surface_, nullptr);
}

namespace {

std::unordered_set<Texture*>& liveTextures() {
    // Never deleted, so a texture destroyed during exit can still take itself off the list.
    static auto* live = new std::unordered_set<Texture*>();
    return *live;
}

}  // namespace

Texture::Texture() {
    liveTextures().insert(this);
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (texture_) SDL_DestroyTexture(texture_);
}

std::size_t Texture::liveCount() {
    return liveTextures().size();
}

bool Texture::upload(SDL_Surface* surface) {
    Renderer* renderer = Renderer::current();
    if (!renderer || !surface) return false;
    // Made before the old texture is destroyed, so a failed upload leaves the old pixels in place.
    // surface stays the caller's to free.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer->sdl(), surface);
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    blended_ = true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = texture;
    width_ = surface->w;
    height_ = surface->h;
    // A fresh SDL texture starts with no tint and full alpha; the mirrored values must match, or
    // setModulation() would skip a call it needs.
    color_ = {255, 255, 255};
    alpha_ = 255;
    return true;
}

RefPtr<Texture> Texture::createWithImage(const Image& image, Source source) {
    if (image.empty()) return nullptr;
    RefPtr<Texture> texture(new Texture());
    texture->opaque_ = image.opaque();
    if (!texture->upload(image.surface())) return nullptr;
    texture->source_ = std::move(source);
    return texture;
}

RefPtr<Texture> Texture::createWithFile(const std::string& path) {
    Image image;
    if (path.empty() || !image.initWithFile(path)) return nullptr;
    // The pixels are freed once uploaded and the file is read again whenever restore() needs them;
    // path is captured by value because the callback outlives this call.
    return createWithImage(std::move(image), [path](Image& again) { return again.initWithFile(path); });
}

RefPtr<Texture> Texture::createDeferred(int width, int height, Source source) {
    // A deferred texture reports its size before anything is decoded, so the size must be positive
    // and a source must exist; ready() does the decoding.
    if (width <= 0 || height <= 0 || !source || !Renderer::current()) return nullptr;
    RefPtr<Texture> texture(new Texture());
    texture->width_ = width;
    texture->height_ = height;
    texture->source_ = std::move(source);
    texture->deferred_ = true;
    return texture;
}

bool Texture::ready() {
    if (deferred_) {
        deferred_ = false;
        Image image;
        if (source_(image) && image.width() == width_ && image.height() == height_) {
            opaque_ = image.opaque();
            if (upload(image.surface())) makeUprights(image.surface());
        }
    }
    return texture_ != nullptr;
}

RefPtr<Texture> Texture::createWithImage(Image&& image, Source source) {
    RefPtr<Texture> texture = createWithImage(static_cast<const Image&>(image), std::move(source));
    image.initWithSurface(nullptr);  // the pixels go now, uploaded or not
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
    // Copies made from this texture are made again from the restored pixels when next drawn.
    composed_ = nullptr;
    for (auto& copy : oriented_) copy = nullptr;
    scaledTurned_.clear();
    if (deferred_) return;  // nothing was made yet
    if (kind_ == Kind::Static) {
        Image image;
        if (source_ && source_(image)) upload(image.surface());
        return;
    }
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer->sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     width_, height_);
        if (!texture_) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        blended_ = true;
    }
    contentChanging();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer->sdl());
    SDL_SetRenderTarget(renderer->sdl(), texture_);
    SDL_SetRenderDrawColor(renderer->sdl(), 0, 0, 0, 0);
    SDL_RenderClear(renderer->sdl());
    SDL_SetRenderTarget(renderer->sdl(), previous);
    if (redraw_) redraw_(*this);
}

void Texture::restoreAll() {
    // Held while restoring: a redraw may make and drop textures of its own.
    std::vector<RefPtr<Texture>> pictures, targets, copies;
    for (Texture* texture : liveTextures()) {
        // A texture no RefPtr holds must be skipped: taking a reference and dropping it would
        // destroy it.
        if (texture->referenceCount() == 0) continue;
        auto& list = texture->derived_ ? copies : texture->kind_ == Kind::Target ? targets : pictures;
        list.emplace_back(texture);
    }
    // Pictures come first because redrawing a target may draw them; copies come last because their
    // sources read the restored pixels of the textures they were cut from. The set is no longer
    // walked here, so textures made or dropped by a redraw cannot invalidate the loop.
    for (auto* list : {&pictures, &targets, &copies}) {
        for (auto& texture : *list) texture->restore();
    }
}

bool Texture::replacePixels(const Image& image) {
    const SDL_Surface* pixels = image.surface();
    if (!pixels || !ready() || pixels->w != width_ || pixels->h != height_ ||
        pixels->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    contentChanging();
    return SDL_UpdateTexture(texture_, nullptr, pixels->pixels, pixels->pitch) == 0;
}

void Texture::releaseAllVideoCopies() {
    for (Texture* texture : liveTextures()) {
        // The objects stay alive with their sizes and sources. A null texture_ keeps the
        // destructor from destroying it twice and tells restore() to create a target anew.
        if (texture->texture_) SDL_DestroyTexture(std::exchange(texture->texture_, nullptr));
    }
}

SDL_Surface* Texture::mappedPixels(Rect region, int ux, int uy, int vx, int vy) {
    Renderer* renderer = Renderer::current();
    if (kind_ != Kind::Static || !renderer || !ready()) return nullptr;
    const int x0 = int(region.origin.x), y0 = int(region.origin.y);
    const int w = int(region.size.width), h = int(region.size.height);
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > width_ || y0 + h > height_) return nullptr;
    SDL_Surface* pixels = renderer->readPixels(*this, Rect{float(x0), float(y0), float(w), float(h)});
    if (!pixels) return nullptr;
    SDL_Surface* out = mapRegion(pixels, 0, 0, w, h, ux, uy, vx, vy);
    SDL_FreeSurface(pixels);
    return out;
}

void Texture::wantUpright(Rect rect) {
    for (const Upright& u : uprights_) {
        if (u.rect == rect) return;
    }
    uprights_.push_back({rect, nullptr});
}

Texture* Texture::uprightRegion(Rect rect) const {
    for (const Upright& u : uprights_) {
        if (u.rect == rect) return u.copy.get();
    }
    return nullptr;
}

void Texture::makeUprights(SDL_Surface* pixels) {
    for (Upright& u : uprights_) {
        if (u.copy) continue;
        const int x0 = int(u.rect.origin.x), y0 = int(u.rect.origin.y);
        const int w = int(u.rect.size.width), h = int(u.rect.size.height);
        if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > pixels->w || y0 + h > pixels->h) continue;
        // Stored a quarter turn clockwise: its columns run up the picture, its rows to the right.
        SDL_Surface* out = mapRegion(pixels, x0, y0, w, h, 0, -1, 1, 0);
        if (!out) continue;
        RefPtr<Texture> copy(new Texture());
        copy->opaque_ = opaque_;
        copy->derived_ = true;
        const bool uploaded = copy->upload(out);
        SDL_FreeSurface(out);
        if (!uploaded) continue;
        // Comes back from this picture's own source (not from this picture, which holds it).
        copy->source_ = [source = source_, x0, y0, w, h, sw = width_, sh = height_](Image& again) {
            Image whole;
            if (!source || !source(whole) || whole.width() != sw || whole.height() != sh) return false;
            return again.initWithSurface(mapRegion(whole.surface(), x0, y0, w, h, 0, -1, 1, 0));
        };
        u.copy = copy;
    }
}

RefPtr<Texture> Texture::copyMapped(Rect region, int ux, int uy, int vx, int vy, bool keepsSource) {
    SDL_Surface* out = mappedPixels(region, ux, uy, vx, vy);
    if (!out) return nullptr;
    RefPtr<Texture> copy(new Texture());
    copy->opaque_ = opaque_;
    copy->derived_ = true;
    const bool uploaded = copy->upload(out);
    SDL_FreeSurface(out);
    if (!uploaded) return nullptr;
    // Without a source the copy cannot restore itself; the texture that caches it drops it and
    // makes it again instead.
    if (!keepsSource) return copy;
    // Comes back from this texture's pixels, which it keeps alive.
    RefPtr<Texture> keep(this);
    copy->source_ = [keep, region, ux, uy, vx, vy](Image& again) {
        return again.initWithSurface(keep->mappedPixels(region, ux, uy, vx, vy));
    };
    return copy;
}

SDL_Surface* Texture::tintedPixels(Color3B toward, std::uint8_t amount, bool makeOpaque, bool& opaque) {
    Renderer* renderer = Renderer::current();
    if (!renderer || !ready()) return nullptr;
    SDL_Surface* pixels = renderer->readPixels(*this);
    if (!pixels) return nullptr;
    const Uint32 k = amount, keep = 255 - amount;
    const Uint32 r = toward.r * k, g = toward.g * k, b = toward.b * k;
    Uint32 alphaAll = 0xff;
    for (int y = 0; y < pixels->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < pixels->w; ++x) {
            const Uint32 p = row[x];  // ARGB
            const Uint32 a = makeOpaque ? 0xff : p >> 24;
            alphaAll &= a;
            const Uint32 pr = (((p >> 16) & 0xff) * keep + r + 127) / 255;
            const Uint32 pg = (((p >> 8) & 0xff) * keep + g + 127) / 255;
            const Uint32 pb = ((p & 0xff) * keep + b + 127) / 255;
            row[x] = (a << 24) | (pr << 16) | (pg << 8) | pb;
        }
    }
    opaque = alphaAll == 0xff;
    return pixels;
}

RefPtr<Texture> Texture::tintedCopy(Color3B toward, std::uint8_t amount, bool makeOpaque) {
    bool opaque = false;
    SDL_Surface* out = tintedPixels(toward, amount, makeOpaque, opaque);
    if (!out) return nullptr;
    RefPtr<Texture> copy(new Texture());
    copy->opaque_ = opaque;
    copy->derived_ = true;
    const bool uploaded = copy->upload(out);
    SDL_FreeSurface(out);
    if (!uploaded) return nullptr;
    RefPtr<Texture> keep(this);
    copy->source_ = [keep, toward, amount, makeOpaque](Image& again) {
        bool unused = false;
        return again.initWithSurface(keep->tintedPixels(toward, amount, makeOpaque, unused));
    };
    return copy;
}

RefPtr<Texture> Texture::regionCopy(Rect rect, bool turnedBack) {
    // Stored a quarter turn clockwise: its columns run up the picture, its rows to the right.
    return turnedBack ? copyMapped(rect, 0, -1, 1, 0, true) : copyMapped(rect, 1, 0, 0, 1, true);
}

Texture* Texture::orientedCopy(int ux, int uy, int vx, int vy) {
    // One slot per orientation: turned or not, and the sign of each axis.
    const bool columnsNegative = ux + uy < 0, rowsNegative = vx + vy < 0;
    // The index runs from 0 to 7; directions 0, -1, 1, 0 give 4 + 2 + 0 = 6.
    const std::size_t index = (ux == 0 ? 4u : 0u) | (columnsNegative ? 2u : 0u) | (rowsNegative ? 1u : 0u);
    // keepsSource is false because this texture holds the copy: a source holding this texture in
    // turn would be a reference cycle, and neither would be freed. A failed copy leaves the slot
    // empty and is tried again next time.
    if (!oriented_[index])
        oriented_[index] = copyMapped({0, 0, float(width_), float(height_)}, ux, uy, vx, vy, false);
    return oriented_[index].get();
}

namespace {
// Copies larger than this (pixels) are made only at a settled size.
constexpr long kSettledPixels = 256L * 256L;
}  // namespace

void Texture::contentChanging() {
    if (kind_ != Kind::Target) return;
    targetChanged_ = true;
    scaledTurned_.clear();
}

bool Texture::Asked::settled(int w, int h) {
    const bool same = w == width && h == height;
    width = w, height = h;
    return same;
}

Texture* Texture::scaledTurnedCopy(int quarterTurns, bool flipX, bool flipY, int width, int height) {
    const bool settled = scaleAsked_.settled(width, height);
    for (const ScaledTurned& kept : scaledTurned_) {
        if (kept.turns == quarterTurns && kept.flipX == flipX && kept.flipY == flipY && kept.width == width &&
            kept.height == height)
            return kept.copy.get();
    }
    if (!settled && long(width) * long(height) > kSettledPixels) return nullptr;
    // A few ways and sizes each (a character faces several ways, an item pulses through a
    // dozen sizes), up to 8 MiB of pixels; past that the
    // renderer turns it through its scratch pictures instead.
    constexpr std::size_t kMaxKept = 32;
    constexpr long kMaxPixels = 4096L * 1024L;
    long kept = 0;
    for (const ScaledTurned& k : scaledTurned_) kept += long(k.width) * long(k.height);
    Renderer* renderer = Renderer::current();
    if (!renderer || scaledTurned_.size() >= kMaxKept || width <= 0 || height <= 0 || !ready())
        return nullptr;
    const long pixels = long(width) * long(height);
    // A render texture gets only the large copy below, made once it has stood unchanged.
    const bool targetChanged = std::exchange(targetChanged_, false);
    if (kind_ != Kind::Static && kept + pixels <= kMaxPixels) return nullptr;
    if (kept + pixels > kMaxPixels) {
        // A picture as large as the screen or larger (a room scaled to the window, reaching past
        // an edge): one upright copy at a settled size, scaled straight into a target of its own.
        // Without it every frame scaled the whole picture into a temporary one of that size.
        constexpr long kMaxLarge = 4096L * 2304L;
        if (quarterTurns != 0 || flipX || flipY || !settled || pixels > kMaxLarge) return nullptr;
        if (kind_ == Kind::Target && targetChanged) return nullptr;
        for (const ScaledTurned& k : scaledTurned_) {
            if (long(k.width) * long(k.height) > kMaxPixels) return nullptr;  // one large copy
        }
        RefPtr<Texture> large = createTarget(width, height);
        if (!large || !renderer->scaleInto(*this, *large)) return nullptr;
        large->opaque_ = opaque_;
        large->derived_ = true;
        if (scaledTurned_.capacity() < kMaxKept) scaledTurned_.reserve(kMaxKept);
        scaledTurned_.push_back({0, false, false, width, height, large});
        return large.get();
    }
    const bool turned = quarterTurns % 2 != 0;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, turned ? height : width, turned ? width : height, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    RefPtr<Texture> copy;
    if (renderer->scaledTurnedPixels(*this, width, height, quarterTurns, flipX, flipY,
                                     static_cast<std::uint32_t*>(out->pixels), out->pitch / 4)) {
        copy.reset(new Texture());
        copy->opaque_ = opaque_;
        copy->derived_ = true;
        if (!copy->upload(out)) copy = nullptr;
    }
    SDL_FreeSurface(out);
    if (!copy) return nullptr;
    if (scaledTurned_.capacity() < kMaxKept) scaledTurned_.reserve(kMaxKept);
    scaledTurned_.push_back({quarterTurns, flipX, flipY, width, height, copy});
    return copy.get();
}

void Texture::setUnmodulated() {
    // Comes first because a deferred upload resets the mirrored values compared below.
    if (!ready()) return;
    if (blended_) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        blended_ = false;
    }
    if (color_ != Color3B{255, 255, 255}) {
        SDL_SetTextureColorMod(texture_, 255, 255, 255);
        color_ = {255, 255, 255};
    }
    if (alpha_ != 255) {
        SDL_SetTextureAlphaMod(texture_, 255);
        alpha_ = 255;
    }
}

Texture* Texture::composedOnto(Color3B backdrop, int width, int height) {
    const bool settled = composeAsked_.settled(width, height);
    if (composed_ && composedOn_ == backdrop && composed_->width() == width && composed_->height() == height)
        return composed_.get();
    if (!settled && long(width) * long(height) > kSettledPixels) return nullptr;
    composed_ = nullptr;
    Renderer* renderer = Renderer::current();
    if (!renderer || width <= 0 || height <= 0) return nullptr;
    SDL_Surface* pixels = renderer->readPixels(*this);
    if (!pixels) return nullptr;
    if (pixels->w != width || pixels->h != height) {
        // Scaled the way the renderer scales a copy: nearest pixel, no blending.
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (scaled) {
            SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
            if (SDL_BlitScaled(pixels, nullptr, scaled, nullptr) != 0) {
                SDL_FreeSurface(scaled);
                scaled = nullptr;
            }
        }
        SDL_FreeSurface(pixels);
        pixels = scaled;
        if (!pixels) return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = out != nullptr;
    if (ok) {
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, backdrop.r, backdrop.g, backdrop.b, 255));
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_BLEND);
        ok = SDL_BlitSurface(pixels, nullptr, out, nullptr) == 0;
    }
    SDL_FreeSurface(pixels);
    if (!ok) {
        if (out) SDL_FreeSurface(out);
        return nullptr;
    }
    RefPtr<Texture> composed(new Texture());
    composed->opaque_ = true;
    const bool uploaded = composed->upload(out);
    SDL_FreeSurface(out);
    if (!uploaded) return nullptr;
    composed_ = composed;
    composedOn_ = backdrop;
    return composed_.get();
}

void Texture::setModulation(Color3B color, std::uint8_t alpha, bool plainCopy) {
    if (!ready()) return;
    // An opaque picture drawn straight at full opacity is a plain copy, much cheaper than a
    // blend; turned or mirrored copies blend, as the renderer needs for their corners.
    const bool blend = !(plainCopy && opaque_ && alpha == 255);
    // An opaque picture drawn as a plain copy at alpha 255 is not blended; alpha 254 or a turned
    // draw is. SDL is called only where the value differs from the mirrored one.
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
