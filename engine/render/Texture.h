#pragma once
// A picture in video memory. Heavy and owned once (by the texture cache, a sprite frame,
// a render texture); sprites only refer to it. Also the decoded-image type used to make one.
// No copy of the pixels stays in main memory after upload: a picture lost with the renderer's
// memory is decoded again from its source, a drawing target is drawn again by its owner.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

struct SDL_Texture;
struct SDL_Surface;

namespace ct {

// Decoded RGBA pixels in main memory, before they become a texture.
class Image {
  public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Decodes a PNG or JPEG recognised from the bytes; a header declaring more
    // than kMaxPictureSide a side or kMaxPictureBytes decoded is refused before decoding.
    // False (and empty, with error() saying why) when it fails.
    [[nodiscard]] bool initWithBytes(std::span<const std::uint8_t> bytes);
    // The same for a picture file (full path), read as FileUtils reads a picture.
    [[nodiscard]] bool initWithFile(const std::string& path);
    // Why the last initWith... failed; empty after a success.
    const std::string& error() const { return error_; }
    // What the decoder noted about a picture it decoded anyway (a damaged side chunk, ...).
    const std::string& warning() const { return warning_; }
    // Takes ownership of a surface (converted to 32-bit ARGB, the renderers' own layout).
    bool initWithSurface(SDL_Surface* surface);

    bool empty() const { return surface_ == nullptr; }
    int width() const;
    int height() const;
    SDL_Surface* surface() const { return surface_; }
    // Writes the pixels as a PNG file; false when there are none or the file cannot be written.
    bool savePng(const std::string& path, std::string* error = nullptr) const;
    // Hands the pixels over, leaving the image empty.
    SDL_Surface* releaseSurface();
    // The decoded picture had no transparency at all.
    bool opaque() const { return opaque_; }

  private:
    // The same; `knownOpaque` when the decoder already knows no pixel is transparent.
    bool initWithSurface(SDL_Surface* surface, bool knownOpaque);

    SDL_Surface* surface_ = nullptr;
    bool opaque_ = false;
    std::string error_;
    std::string warning_;
};

class Texture : public Ref {
  public:
    enum class Kind { Static, Target };

    ~Texture() override;

    // Where a picture's pixels come from again after the renderer lost them: decodes them
    // into the image, false when that fails.
    using Source = std::function<bool(Image&)>;
    // The drawing of a target again after the renderer lost it (the target is cleared first).
    using Redraw = std::function<void(Texture&)>;

    // A texture from the image's pixels (the image is left as it was). Null when there
    // is no renderer or creation fails. `source` brings the pixels back after a loss
    // (without one, the picture stays as the renderer left it).
    static RefPtr<Texture> createWithImage(const Image& image, Source source = {});
    // The same, freeing the image's pixels once uploaded (the image is left empty).
    static RefPtr<Texture> createWithImage(Image&& image, Source source = {});
    // Loads a picture file (full path), which is also its source. Null when missing or undecodable.
    static RefPtr<Texture> createWithFile(const std::string& path);
    // A picture of a known size decoded from `source` only when first drawn or read, so that
    // what a scene makes but does not show yet costs nothing (a splash's later logos). A
    // source that then fails leaves a picture that draws nothing.
    static RefPtr<Texture> createDeferred(int width, int height, Source source);
    // An offscreen drawing target, fully transparent.
    static RefPtr<Texture> createTarget(int width, int height);
    // An empty placeholder of size zero: drawing it draws nothing.
    static RefPtr<Texture> createEmpty();

    int width() const { return width_; }
    int height() const { return height_; }
    Size contentSize() const { return {float(width_), float(height_)}; }
    bool valid() const { return texture_ != nullptr || deferred_; }
    Kind kind() const { return kind_; }
    // Decodes a deferred picture now; false when there are no pixels to draw.
    bool ready();
    // The renderer's texture (a deferred picture is decoded first).
    SDL_Texture* sdl() const {
        if (deferred_) const_cast<Texture*>(this)->ready();
        return texture_;
    }

    // Rebuilds the video-memory copy after the renderer lost it. Pictures come back from
    // their source; targets come back transparent and are then drawn again by their redraw.
    void restore();
    void setRedraw(Redraw redraw) { redraw_ = std::move(redraw); }
    // Restores every live texture: pictures first, then targets (whose drawing may use
    // pictures), then the copies made from either.
    static void restoreAll();
    // The renderer is about to go, and its video memory with it: every live texture lets go
    // of its copy there now, so that one still held afterwards (by a sprite frame, a label)
    // never hands a freed texture back to the renderer. Such a texture is lost, as after a
    // device reset, until restored.
    static void releaseAllVideoCopies();
    // How many textures are alive (tests: what is released comes back to the count).
    static std::size_t liveCount();

    // This whole picture turned by quarter turns and/or mirrored, made once from the
    // picture's pixels read back: (ux, uy) and (vx, vy), each a unit step along a pixel axis,
    // are where the picture's columns and rows run. Null for targets and when it cannot be made.
    Texture* orientedCopy(int ux, int uy, int vx, int vy);

    // This whole picture (or target) with every pixel moved `amount` / 255 of the way toward
    // `toward`: a lit or shaded copy made once from the pixels read back, and made again from
    // them after a loss. `opaque`: every pixel made fully opaque, for a copy only ever drawn
    // over the picture itself, which then costs a plain copy; otherwise alpha is kept. Null
    // when it cannot be made.
    RefPtr<Texture> tintedCopy(Color3B toward, std::uint8_t amount, bool opaque);

    // The region `rect` of this picture as a picture of its own; `turnedBack`: the region
    // holds a picture stored a quarter turn clockwise, which comes back upright. Null for
    // targets and when it cannot be made.
    RefPtr<Texture> regionCopy(Rect rect, bool turnedBack);

    // This picture, scaled to `width` x `height` pixels as the renderer scales copies, then
    // blended onto an opaque fill of `backdrop`: an opaque picture that shows exactly what
    // drawing this one over that fill shows. Made on first use and kept while the same one is
    // asked for. Null when it cannot be made.
    Texture* composedOnto(Color3B backdrop, int width, int height);

    // This whole picture scaled to `width` x `height` pixels as the renderer scales copies, then
    // turned `quarterTurns` clockwise and mirrored the way the renderer turns copies: made from
    // the renderer's scaled pixels on first use and kept (a few sizes and ways per picture), so
    // that a character shown turned at a window's scale costs one plain copy per draw. Null when
    // it is not kept (too large, too many kept already, or it cannot be made).
    Texture* scaledTurnedCopy(int quarterTurns, bool flipX, bool flipY, int width, int height);
    // A render texture's pixels are about to change: its scaled copies are dropped, and one is
    // made again only once it has been drawn twice running unchanged.
    void contentChanging();

    // Regions stored a quarter turn clockwise (turned sheet frames) whose upright copies are
    // made from the decoded pixels when this picture is decoded, so that showing them never
    // reads the picture back (one decoded already has them read back on first use instead).
    void wantUpright(Rect rect);
    // The upright copy of such a region, or null when it was not made.
    Texture* uprightRegion(Rect rect) const;

    // Sets every pixel of this texture (a target or a picture) from `pixels`, of the same size;
    // false when the sizes differ or the renderer refuses.
    bool replacePixels(const Image& pixels);

    // Drawn as it is, without blending or tint (its pixels copied somewhere else).
    void setUnmodulated();

    // Whether the renderer has drawn this picture at another size than its own (the renderer
    // then keeps its copying set up for scaling).
    bool drawnScaled() const { return drawnScaled_; }
    void setDrawnScaled() { drawnScaled_ = true; }
    // No transparent pixel: drawn as a plain copy.
    bool opaque() const { return opaque_; }

    // Colour and alpha modulation and blending, set only when they change. `plainCopy`:
    // the picture is drawn upright and unmirrored.
    void setModulation(Color3B color, std::uint8_t alpha, bool plainCopy = false);

  private:
    Texture();
    // A copy of `region` in which the region's column axis runs along (ux, uy) and its row
    // axis along (vx, vy), each a unit pixel step. `keepsSource`: it comes back from this
    // texture after a loss (copies this texture holds itself are made again instead).
    RefPtr<Texture> copyMapped(Rect region, int ux, int uy, int vx, int vy, bool keepsSource);
    // The mapped pixels of `region` of this texture in a new surface (caller frees).
    SDL_Surface* mappedPixels(Rect region, int ux, int uy, int vx, int vy);
    SDL_Surface* tintedPixels(Color3B toward, std::uint8_t amount, bool makeOpaque, bool& opaque);
    bool upload(SDL_Surface* surface);
    // The upright copies of every wanted region, cut from `pixels` (this picture decoded).
    void makeUprights(SDL_Surface* pixels);

    SDL_Texture* texture_ = nullptr;
    Source source_;
    Redraw redraw_;
    bool derived_ = false;   // made from another texture's pixels: restored after it
    bool deferred_ = false;  // not decoded yet
    Kind kind_ = Kind::Static;
    int width_ = 0;
    int height_ = 0;
    Color3B color_{255, 255, 255};
    std::uint8_t alpha_ = 255;
    bool opaque_ = false;  // no transparent pixel: may be copied without blending
    bool blended_ = true;
    bool drawnScaled_ = false;
    std::array<RefPtr<Texture>, 8> oriented_;
    struct ScaledTurned {
        int turns;
        bool flipX, flipY;
        int width, height;  // before turning
        RefPtr<Texture> copy;
    };
    std::vector<ScaledTurned> scaledTurned_;
    // The size a composed or a scaled copy was last asked for: a large copy is made only at a
    // size asked for twice running (a view that zooms asks for a new one every frame, and a
    // copy made for each costs far more than drawing the picture the ordinary way).
    struct Asked {
        int width = 0, height = 0;
        bool settled(int w, int h);
    };
    Asked composeAsked_, scaleAsked_;
    bool targetChanged_ = false;  // drawn into since its scaled copy was last asked for
    struct Upright {
        Rect rect;
        RefPtr<Texture> copy;
    };
    std::vector<Upright> uprights_;
    RefPtr<Texture> composed_;
    Color3B composedOn_;
};

}  // namespace ct
