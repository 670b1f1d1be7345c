#pragma once
// A picture in video memory. Heavy and owned once (by the texture cache, a sprite frame,
// a render texture); sprites only refer to it. Also the decoded-image type used to make one.
#include <array>
#include <cstdint>
#include <span>
#include <string>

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
    bool initWithBytes(std::span<const std::uint8_t> bytes);
    // The same for a picture file (full path), read as FileUtils reads a picture.
    bool initWithFile(const std::string& path);
    // Why the last initWith... failed; empty after a success.
    const std::string& error() const { return error_; }
    // Takes ownership of a surface (converted to 32-bit ARGB, the renderers' own layout).
    bool initWithSurface(SDL_Surface* surface);

    bool empty() const { return surface_ == nullptr; }
    int width() const;
    int height() const;
    SDL_Surface* surface() const { return surface_; }
    // Writes the pixels as a PNG file; false when there are none or the file cannot be written.
    bool savePng(const std::string& path) const;
    // Hands the pixels over, leaving the image empty.
    SDL_Surface* releaseSurface();
    // The decoded picture had no transparency at all.
    bool opaque() const { return opaque_; }

  private:
    SDL_Surface* surface_ = nullptr;
    bool opaque_ = false;
    std::string error_;
};

class Texture : public Ref {
  public:
    enum class Kind { Static, Target };

    ~Texture() override;

    // A texture from the image's pixels (the image is left as it was). Null when there
    // is no renderer or creation fails.
    static RefPtr<Texture> createWithImage(const Image& image);
    // The same, taking the image's pixels over instead of copying them (the image is left empty).
    static RefPtr<Texture> createWithImage(Image&& image);
    // Loads a picture file (full path). Null when missing or undecodable.
    static RefPtr<Texture> createWithFile(const std::string& path);
    // An offscreen drawing target, fully transparent.
    static RefPtr<Texture> createTarget(int width, int height);
    // An empty placeholder of size zero: drawing it draws nothing.
    static RefPtr<Texture> createEmpty();

    int width() const { return width_; }
    int height() const { return height_; }
    Size contentSize() const { return {float(width_), float(height_)}; }
    bool valid() const { return texture_ != nullptr; }
    Kind kind() const { return kind_; }
    SDL_Texture* sdl() const { return texture_; }

    // Rebuilds the video-memory copy after the renderer lost it. Pictures come back
    // from their kept pixels; targets come back transparent.
    void restore();

    // This whole picture turned by quarter turns and/or mirrored, made once from the kept
    // pixels: (ux, uy) and (vx, vy), each a unit step along a pixel axis, are where the
    // picture's columns and rows run. Null for targets and when it cannot be made.
    Texture* orientedCopy(int ux, int uy, int vx, int vy);

    // The region `rect` of this picture as a picture of its own; `turnedBack`: the region
    // holds a picture stored a quarter turn clockwise, which comes back upright. Null for
    // targets and when it cannot be made.
    RefPtr<Texture> regionCopy(Rect rect, bool turnedBack) const;

    // Colour and alpha modulation and blending, set only when they change. `plainCopy`:
    // the picture is drawn upright and unmirrored.
    void setModulation(Color3B color, std::uint8_t alpha, bool plainCopy = false);

  private:
    Texture() = default;
    // A copy of `region` in which the region's column axis runs along (ux, uy) and its row
    // axis along (vx, vy), each a unit pixel step.
    RefPtr<Texture> copyMapped(Rect region, int ux, int uy, int vx, int vy) const;
    bool upload(SDL_Surface* surface);

    SDL_Texture* texture_ = nullptr;
    SDL_Surface* pixels_ = nullptr;  // kept copy for restore(); null for targets
    Kind kind_ = Kind::Static;
    int width_ = 0;
    int height_ = 0;
    Color3B color_{255, 255, 255};
    std::uint8_t alpha_ = 255;
    bool opaque_ = false;  // no transparent pixel: may be copied without blending
    bool blended_ = true;
    std::array<RefPtr<Texture>, 8> oriented_;
};

}  // namespace ct
