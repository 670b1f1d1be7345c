#pragma once
// Draws textured quads and filled rectangles in design units onto the current target
// (the screen or a render texture). Maps design units to pixels: on screen y grows
// upward from the bottom edge; in a render texture rows are stored bottom-up.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Affine.h"

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Surface;

namespace ct {

class Texture;

struct QuadSource {
    Rect rect;             // region of the texture in pixels (as stored)
    bool rotated = false;  // stored turned a quarter clockwise (sheet frames)
};

class Renderer {
  public:
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }

    // The renderer textures are created on; null before the director starts.
    static Renderer* current();
    static void setCurrent(Renderer* renderer);

    // Pixels per design unit and the design height, for the screen.
    void setScreenProjection(int pixelWidth, int pixelHeight, float designHeight);
    Size screenPixels() const { return {float(screenWidth_), float(screenHeight_)}; }

    void clear(Color4B color);
    // Draws `size` units of `source` through `toDesign` (node to design units).
    void drawQuad(Texture& texture, const QuadSource& source, Size size, const Affine& toDesign,
                  Color3B color, std::uint8_t opacity, bool flipX, bool flipY);
    // A fill at full alpha replaces the pixels instead of blending (the same result, cheaper).
    void fillQuad(Size size, const Affine& toDesign, Color4B color);
    // Many copies of one picture without a node each (route dots, particles): draws
    // `source` into every rectangle of `rects`, given in the units of `toDesign`. Rotated
    // sources and turning transforms go through drawQuad one by one.
    void drawQuads(Texture& texture, const QuadSource& source, std::span<const Rect> rects,
                   const Affine& toDesign, Color3B color, std::uint8_t opacity);

    // Limits drawing on the current target to `rect` (design units of the target), until
    // clearClip or a change of target.
    void setClip(Rect rect);
    void clearClip();
    // Sets every pixel of `rect` (design units of the target) to `color`, alpha included,
    // without blending: empties part of a render texture.
    void clearRect(Rect rect, Color4B color);

    // Drawing into a render texture: design height maps onto the texture's height.
    void pushTarget(Texture* target, float designHeight);
    void popTarget();
    bool drawingToTarget() const { return !targets_.empty(); }

    // Whether `size` units through `toDesign`, drawn by drawQuad (or by fillQuad when `fill`),
    // cover every pixel of the screen as an upright, unmirrored rectangle (only while drawing
    // to the screen).
    bool coversScreen(Size size, const Affine& toDesign, bool fill) const;
    // While set, the next picture drawn is known to lie over a full-screen fill of this
    // colour that was left out: it is drawn already composed onto that colour (made once and
    // kept with the picture), or, where that cannot be done, the fill is made first.
    void setBackdrop(const Color3B* colour);
    // Whether drawQuad would copy `source` upright, unmirrored and pixel for pixel.
    bool copiesPixelForPixel(const QuadSource& source, Size size, const Affine& toDesign) const;

    // The pixels of a texture read back into a new 32-bit ARGB surface (caller frees); null
    // when they cannot be read. For one-off work (composed and turned copies), never per frame.
    SDL_Surface* readPixels(Texture& texture);
    // Only `region` (pixels of the texture as stored).
    SDL_Surface* readPixels(Texture& texture, Rect region);

    // Counters for the current frame (benchmarks and statistics).
    int drawCalls() const { return drawCalls_; }
    void resetCounters() { drawCalls_ = 0; }

  private:
    struct TargetState {
        Texture* texture;
        Affine projection;
    };
    void applyTarget();
    bool drawTurnedCopy(Texture& texture, const SDL_Rect& src, const Affine& m, float w, float h,
                        Color3B color, std::uint8_t opacity);
    bool drawComposed(Texture& texture, const SDL_Rect& src, float x, float y, float w, float h);
    void fillBackdrop();
    // The pixels `rect` covers on the current target, corners rounded to the nearest pixel.
    void pixelRect(Rect rect, int& x, int& y, int& w, int& h) const;

    SDL_Renderer* renderer_;
    Affine projection_;  // design units -> pixels of the current target
    Affine screenProjection_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<TargetState> targets_;
    int drawCalls_ = 0;
    bool backdropSet_ = false;
    Color3B backdrop_;
};

}  // namespace ct
