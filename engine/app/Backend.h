#pragma once
// Where frames go: a desktop window, or a surface in memory (headless). Engine-internal.
#include <memory>
#include <string>

struct SDL_Renderer;

namespace ct {

class Director;
class Image;

class Backend {
  public:
    virtual ~Backend() = default;
    virtual SDL_Renderer* renderer() const = 0;
    virtual void pixelSize(int& width, int& height) const = 0;
    virtual void present() = 0;
    virtual bool readPixels(Image& out) = 0;
    virtual bool headless() const = 0;
    virtual void toggleFullscreen() {}
    // Asks for a new size in pixels; false when it cannot be had.
    virtual bool resize(int /*width*/, int /*height*/) { return false; }
    // Turns pending window and input events into director calls.
    virtual void pollEvents(Director& director) = 0;
};

std::unique_ptr<Backend> createHeadlessBackend(int width, int height);
std::unique_ptr<Backend> createWindowBackend(const std::string& title, const std::string& icon, int width,
                                             int height, bool fullscreen);

}  // namespace ct
