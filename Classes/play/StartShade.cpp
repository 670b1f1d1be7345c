/*
 * Draws a dark shade over the screen, with the picture of a spot set into it once spotAt() has
 * given a centre. prepare() renders the spot and an even dim picture into textures at screen
 * resolution, and draw() copies them pixel for pixel, rebuilding them when the screen size
 * changes. Without a spot, one translucent quad does the work.
 */
#include "Classes/play/StartShade.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

ct::RefPtr<StartShade> StartShade::create() {
    return ct::RefPtr<StartShade>(new StartShade());
}

void StartShade::spotAt(ct::Vec2 centre) {
    centre_ = centre;
    hasSpot_ = true;
}

bool StartShade::prepare(ct::Renderer& renderer) {
    const ct::Size pixels = renderer.screenPixels();
    const int pw = int(pixels.width), ph = int(pixels.height);
    const ct::Size win = ct::Director::instance().winSize();
    // k divides by win.height and the sizes below divide by k, so zero must be stopped here.
    if (pw <= 0 || ph <= 0 || win.height <= 0) return false;
    const float k = float(ph) / win.height;
    ct::RefPtr<ct::Sprite> spot = ct::Sprite::create("shadesquareres.png");
    const ct::Size size = spot->contentSize();
    const int sw = std::max(1, int(std::lround(size.width * k))),
              sh = std::max(1, int(std::lround(size.height * k)));
    spot_ = ct::Texture::createTarget(sw, sh);
    dim_ = ct::Texture::createTarget(pw, ph);
    if (!spot_ || !dim_) return false;
    // The spot drawn at the screen's scale onto clear pixels; the dim picture one even shade.
    const float spotHeight = float(sh) / k;
    // The target's height in units comes back from the rounded pixels: 33 units at k = 1.5 make 50
    // pixels, hence 33.33 units.
    renderer.pushTarget(spot_.get(), spotHeight);
    renderer.clearRect({0, 0, float(sw) / k, spotHeight}, {0, 0, 0, 0});
    spot->setPosition(float(sw) / k / 2, spotHeight / 2);
    spot->visit(renderer);
    renderer.popTarget();
    renderer.pushTarget(dim_.get(), win.height);
    renderer.clearRect({0, 0, float(pw) / k, win.height}, {0, 0, 0, kDim});
    renderer.popTarget();
    preparedFor_ = pixels;
    return true;
}

void StartShade::draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity) {
    const ct::Size win = ct::Director::instance().winSize();
    if (!hasSpot_) {
        renderer.fillQuad(win, transform, {0, 0, 0, std::uint8_t(kDim * opacity / 255)});
        return;
    }
    const ct::Size pixels = renderer.screenPixels();
    if ((!spot_ || preparedFor_ != pixels) && !prepare(renderer)) return;
    const int pw = int(pixels.width), ph = int(pixels.height);
    const float k = float(ph) / win.height;
    const int sw = spot_->width(), sh = spot_->height();
    // The spot's top-left pixel, then the dim picture's bands above and below it and its
    // sides, each cut to the screen.
    const int x = int(std::lround(centre_.x * k - float(sw) / 2));
    // Pixel rows count down from the top while centre_.y counts up: 640 rows, k = 2, a centre at
    // 100 and a 50-pixel spot give 640 - 200 - 25 = 415.
    const int y = int(std::lround(float(ph) - centre_.y * k - float(sh) / 2));
    auto dim = [&](int x0, int y0, int x1, int y1) {
        x0 = std::clamp(x0, 0, pw), x1 = std::clamp(x1, 0, pw);
        y0 = std::clamp(y0, 0, ph), y1 = std::clamp(y1, 0, ph);
        // A spot over the screen's edge leaves an empty band, which is skipped: x = -10 clamps the
        // left band to width 0.
        if (x1 > x0 && y1 > y0) renderer.copyPixelsPart(*dim_, x0, y0, x1 - x0, y1 - y0, x0, y0, opacity);
    };
    // The upper and lower bands take the full width and the sides only the spot's rows, so the
    // pieces do not overlap and no pixel is darkened twice.
    dim(0, 0, pw, y);
    dim(0, y + sh, pw, ph);
    dim(0, y, x, y + sh);
    dim(x + sw, y, pw, y + sh);
    renderer.copyPixels(*spot_, x, y, opacity);
}
