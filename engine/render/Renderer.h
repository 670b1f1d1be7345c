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
struct SDL_FRect;
struct SDL_Surface;
struct SDL_Texture;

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

    // Parts of a picture, each shown where it lies in the whole picture: `parts` are in the
    // picture's own units (x right, y up from its bottom edge, one unit a pixel), and
    // `toDesign` places the whole picture as an upright sprite anchored at its bottom-left
    // would be. Each part's edges are rounded to whole pixels on their own, so parts that
    // touch leave no seam between them; parts off the target are skipped. An opaque picture
    // is copied without blending. Upright, unturned transforms only (others draw nothing).
    void drawParts(Texture& texture, std::span<const Rect> parts, const Affine& toDesign);

    // Every rectangle of `parts` (in the units of `toDesign`, an upright transform) filled with
    // `color`, blended, in one draw. Each edge is rounded to whole pixels on its own, as in
    // drawParts, so rectangles that touch neither overlap nor leave a seam.
    void fillParts(std::span<const Rect> parts, const Affine& toDesign, Color4B color);

    // All of `texture` pixel for pixel, its top-left corner at pixel (x, y) of the current target,
    // blended at `opacity` (pictures composed at the target's own scale); `replace`: its pixels
    // replace the target's, unblended.
    void copyPixels(Texture& texture, int x, int y, std::uint8_t opacity = 255, bool replace = false);
    // The w x h pixels of `texture` at (srcX, srcY) (as stored), blended at `opacity` with their
    // top-left corner at pixel (x, y) of the current target.
    void copyPixelsPart(Texture& texture, int srcX, int srcY, int w, int h, int x, int y,
                        std::uint8_t opacity);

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

    // The whole of `texture` scaled to `width` x `height` as the renderer scales copies, then
    // turned `quarterTurns` clockwise and mirrored as the renderer turns copies, written to `out`
    // (`pitch` pixels a row; the turned size). False when it cannot be done without the
    // renderer's own temporary pictures.
    bool scaledTurnedPixels(Texture& texture, int width, int height, int quarterTurns, bool flipX, bool flipY,
                            std::uint32_t* out, int pitch);
    // The whole of `texture` scaled as the renderer scales copies onto the whole of `target`
    // (a render texture), replacing its pixels.
    bool scaleInto(Texture& texture, Texture& target);

    // Whether the software renderer's scaled, turned and mirrored copies are drawn from copies
    // kept from frame to frame (the default) or through SDL's own paths, which allocate at every
    // draw (comparisons: both must give the same pixels).
    void setKeptCopies(bool kept) { keptCopies_ = kept; }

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
    // The software renderer makes temporary pictures at each scaled copy that reaches past the
    // target's edge and at each mirrored or turned copy; these draw the same pixels from copies
    // kept with the picture, or through scratch pictures kept from frame to frame. False where
    // they do not apply (SDL draws).
    bool drawScaledAtEdge(Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, Color3B color,
                          std::uint8_t opacity);
    bool drawUnscaledCopy(Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, Color3B color,
                          std::uint8_t opacity);
    bool drawTurnedScaled(Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, double angle, int flip,
                          Color3B color, std::uint8_t opacity);
    // Copies `src` of `texture` scaled to w x h, unblended and untinted, to (0, 0) of the
    // scratch target, and reads the result into `out` (pitch `w`) when given.
    bool scaleToScratch(Texture& texture, const SDL_Rect& src, int w, int h, std::uint32_t* out);
    // Whether the renderer's nearest-pixel software copies are what draws `texture`.
    bool softwareNearest(Texture& texture) const;
    void targetSize(int& w, int& h) const;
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
    bool software_ = false;
    bool keptCopies_ = true;
    struct Scratch {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    // Grows `scratch` to at least w x h (a drawing target or a picture written by the CPU);
    // null when that is too large.
    SDL_Texture* scratch(Scratch& scratch, bool target, int w, int h);
    Scratch scratchTarget_, scratchPicture_;
    std::vector<std::uint32_t> scaledPixels_;
    std::vector<SDL_Rect> fillRects_;  // fillParts' rectangles in pixels, kept between frames
};

}  // namespace ct
