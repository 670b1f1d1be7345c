#include "engine/app/Director.h"

#include <SDL.h>
#include <SDL_image.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/app/Backend.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace ct {

Director& Director::instance() {
    static auto* director = new Director();  // never destroyed: nodes may outlive statics
    return *director;
}

bool Director::init(const DirectorConfig& config) {
    if (backend_) return true;
#ifdef __GLIBC__
    // In a window, pictures and rooms (hundreds of KiB to tens of MiB) always get memory of their
    // own, given back whole when freed: the allocator's moving threshold would otherwise put them
    // on its heap after the first large one is freed, where they stay as holes once a scene is
    // gone. Batch runs (headless) keep reusing that memory run after run instead of faulting it in.
    if (!config.headless) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    backend_ = config.headless ? createHeadlessBackend(config.width, config.height)
                               : createWindowBackend(config.title, config.icon, config.width, config.height,
                                                     config.fullscreen);
    if (!backend_) return false;
    staysInForeground_ = config.staysInForeground;
    renderer_ = std::make_unique<Renderer>(backend_->renderer());
    Renderer::setCurrent(renderer_.get());
    updateProjection();
    if (config.headless) {
        // Headless runs keep time by frames: exactly 1000/60 ms each (from a fixed instant),
        // so anything timed by the clock, a drawn stroke for one, repeats run after run.
        setClockSource([this] {
            constexpr std::int64_t kHeadlessEpochMillis = 1'700'000'000'000;
            return kHeadlessEpochMillis + static_cast<std::int64_t>(frames_) * 1000 / 60;
        });
    }
    return true;
}

void Director::shutdown() {
    // A finger still down belongs to this run: the next one must not start with it.
    eventDispatcher().touchCancelled();
    // The scene leaves while the renderer and the textures still exist, since its exit code may
    // use them.
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_ = nullptr;
    next_ = nullptr;
    stats_ = nullptr;
    // Textures and their video copies go before backend_.reset(), which destroys the SDL renderer
    // they belong to.
    TextureCache::instance().removeAllTextures();
    closeFonts();
    Texture::releaseAllVideoCopies();
    Renderer::setCurrent(nullptr);
    renderer_.reset();
    // Asked before the backend goes, since only the backend knows whether it is headless.
    if (backend_ && backend_->headless()) setClockSource({});
    backend_.reset();
    frames_ = 0;
    design_ = visible_ = {960, 640};  // as a director that never ran
    setCurrentFrame(0);
    paused_ = false;
    animating_ = true;
    quit_ = false;
    inBackground_ = false;
    skipDrawing_ = false;
    inputOrderStale_ = true;
}

bool Director::headless() const {
    return backend_ && backend_->headless();
}

void Director::setDesignResolution(float width, float height) {
    design_ = {width, height};
    updateProjection();
}

void Director::updateProjection() {
    // Without a backend the design size stands in for the pixels, so the visible size equals it.
    int w = int(design_.width), h = int(design_.height);
    if (backend_) backend_->pixelSize(w, h);
    // The height divides below. A 1920 x 1080 view with a design height of 640 shows 640 * 1920 /
    // 1080, about 1138 units across.
    if (h <= 0) h = 1;
    // Fixed height: all of the design height shows; the width follows the aspect.
    visible_ = {design_.height * float(w) / float(h), design_.height};
    if (renderer_) renderer_->setScreenProjection(w, h, design_.height);
}

void Director::windowResized() {
    const Size before = visible_;
    updateProjection();
    followVisibleSize(before);
}

void Director::toggleFullscreen() {
    const Size before = visible_;
    if (backend_) backend_->toggleFullscreen();
    updateProjection();
    // If the window later reports this same size in an event, no difference is found and the
    // scenes are not laid out twice.
    followVisibleSize(before);
}

void Director::resizeWindow(int width, int height) {
    if (!backend_ || width <= 0 || height <= 0) return;
    // A window reports its new size through its events; a memory frame changes at once.
    if (backend_->resize(width, height) && headless()) windowResized();
}

void Director::followVisibleSize(Size before) {
    if (before == visible_) return;
    // Held: laying out may replace the scene.
    RefPtr<Scene> running = running_, next = next_;
    if (running) running->visibleSizeChanged(before, visible_);
    // A scene that is both running and next is told once.
    if (next && next != running) next->visibleSizeChanged(before, visible_);
}

Vec2 Director::windowToDesign(float px, float py) const {
    int w = 1, h = 1;
    if (backend_) backend_->pixelSize(w, h);
    // With 1280 pixels for 640 units the scale is 0.5, so pixel y 320 becomes 640 - 160 = 480.
    const float scale = design_.height / float(h > 0 ? h : 1);
    return {px * scale, design_.height - py * scale};
}

void Director::runWithScene(Scene* scene) {
    if (!running_) {
        running_.reset(scene);
        inputOrderStale_ = true;
        if (running_) running_->onEnter();
    } else {
        replaceScene(scene);
    }
}

void Director::replaceScene(Scene* scene) {
    // Only the last scene asked for before the swap runs; null withdraws the request.
    next_.reset(scene);
}

void Director::swapScene() {
    if (!next_) return;
    RefPtr<Scene> old = running_;
    running_ = std::exchange(next_, nullptr);
    inputOrderStale_ = true;
    if (dispatcher_.touchActive()) dispatcher_.touchCancelled();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    old = nullptr;
    // What only the scene that left used goes with it; what the new one shares stays.
    TextureCache::instance().removeUnusedTextures();
    // The allocator keeps what the old scene freed for later; the next scene builds its own,
    // so it goes back to the system now rather than adding up from scene to scene.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    running_->onEnter();
}

void Director::step() {
    setCurrentFrame(frames_);  // input of this frame is stamped with it
    if (backend_) backend_->pollEvents(*this);
    stepFrame();
}

void Director::stepFrame() {
    // Set here too, because stepFrame() can be called without step().
    setCurrentFrame(frames_);
    // Pausing holds back only the scheduler: scene changes and drawing go on.
    if (!paused_) scheduler_.update(float(interval_));
    swapScene();
    if (animating_ && !skipDrawing_) {
        drawFrame();
    } else {
        // Nothing was visited, so refreshInputOrder() has to work out the order when it is next
        // needed.
        inputOrderStale_ = true;
    }
    ++frames_;
}

void Director::refreshInputOrder() {
    if (!inputOrderStale_) return;
    inputOrderStale_ = false;
    if (running_) running_->orderForInput();
}

void Director::drawFrame() {
    if (!renderer_) return;
    inputOrderStale_ = false;
    renderer_->resetCounters();
    if (running_ && running_->composedScreen()) {
        running_->composedScreen()->draw(*running_, *renderer_, {0, 0, 0, 255}, leaveOutHidden_);
    } else if (running_) {
        running_->visitScreen(*renderer_, {0, 0, 0, 255}, leaveOutHidden_);
    } else {
        renderer_->clear({0, 0, 0, 255});
    }
    if (displayStats_) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f ms  %d draws", interval_ * 1000.0, renderer_->drawCalls());
        if (!stats_) {
            stats_ = Label::createWithTTF(text, "Font.ttf", 16);
            stats_->setAnchorPoint({0, 0});
            stats_->setPosition(4, 4);
        } else {
            stats_->setString(text);
        }
        stats_->visit(*renderer_);
    }
    backend_->present();
}

bool Director::readScreen(Image& out) {
    return backend_ && backend_->readPixels(out);
}

bool Director::saveScreenshot(const std::string& path) {
    Image image;
    if (!readScreen(image)) {
        logf("screenshot: could not read the frame");
        return false;
    }
    std::string why;
    if (!image.savePng(path, &why)) {
        logf("screenshot: could not write '%s': it %s", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

void Director::enterBackground() {
    if (inBackground_ || staysInForeground_) return;
    inBackground_ = true;
    if (onEnterBackground) onEnterBackground();
}

void Director::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (onEnterForeground) onEnterForeground();
}

}  // namespace ct
