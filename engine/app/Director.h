#pragma once
// Runs the game: owns the backend (a window, or memory for headless runs), the renderer,
// the scheduler and the input dispatcher; holds the running scene and steps frames at a
// fixed interval. Design resolution uses the fixed-height policy: the visible height is
// always the design height and the visible width follows the window's aspect.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

namespace ct {

class Backend;
class Image;
class Label;
class Renderer;
class Scene;

struct DirectorConfig {
    bool headless = true;
    int width = 960;  // window or memory frame, in pixels
    int height = 640;
    bool fullscreen = false;
    std::string title;
    std::string icon;  // picture file shown as the window's icon; empty: none
    // Losing focus or being minimised does not send the game to the background: a replay
    // (or a record of one) then runs the same whether its window has focus or not.
    bool staysInForeground = false;
};

class Director {
  public:
    static Director& instance();

    // Opens the view; false (logged) when the video or renderer cannot start.
    bool init(const DirectorConfig& config);
    void shutdown();
    bool hasView() const { return backend_ != nullptr; }
    bool headless() const;

    void setDesignResolution(float width, float height);
    Size designResolution() const { return design_; }
    // The visible area in design units (also the size scenes and layers take).
    Size winSize() const { return visible_; }
    Size visibleSize() const { return visible_; }
    Vec2 visibleOrigin() const { return {}; }
    // Window pixels (y down) to design units (y up).
    Vec2 windowToDesign(float px, float py) const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    // Leaving out what a later node hides (on by default; off to compare frames and costs).
    void setLeaveOutHidden(bool enabled) { leaveOutHidden_ = enabled; }
    bool leaveOutHidden() const { return leaveOutHidden_; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool displayStats() const { return displayStats_; }

    // The first scene starts at once; a replacement takes over at the end of the
    // current frame's update, before drawing. No transition, no stack.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void runWithScene(const RefPtr<Scene>& scene) { runWithScene(scene.get()); }
    void replaceScene(const RefPtr<Scene>& scene) { replaceScene(scene.get()); }
    Scene* runningScene() const { return running_.get(); }

    // Pausing stops timers, actions and updates; stopping the animation stops drawing too.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Frames are updated but not drawn (headless runs that save no picture of them).
    void setSkipDrawing(bool skip) { skipDrawing_ = skip; }
    bool skipsDrawing() const { return skipDrawing_; }
    // Fast play: this many fixed steps for each frame drawn and waited for (1: every step).
    // The steps keep their length, so a run ends the same at any speed.
    void setStepsPerDraw(int steps) { stepsPerDraw_ = steps < 1 ? 1 : steps; }
    int stepsPerDraw() const { return stepsPerDraw_; }
    // Brings the input order up to date when the last frame was not drawn.
    void refreshInputOrder();

    // One frame: input, update (unless paused), scene change, draw (unless stopped).
    void step();
    // Update and draw without polling input (tests that inject their own events).
    void stepFrame();
    void drawFrame();
    std::uint64_t frames() const { return frames_; }

    void end() { quit_ = true; }
    bool shouldQuit() const { return quit_; }

    bool saveScreenshot(const std::string& path);
    [[nodiscard]] bool readScreen(Image& out);

    // Lifecycle hooks the application sets: going to the background and coming back.
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return inBackground_; }

    Scheduler& scheduler() { return scheduler_; }
    EventDispatcher& eventDispatcher() { return dispatcher_; }
    Renderer* renderer() const { return renderer_.get(); }
    Backend* backend() const { return backend_.get(); }
    void toggleFullscreen();
    // The window (or the memory frame) changed size: the visible width follows, and the
    // running scene and the one about to run lay themselves out for it.
    void windowResized();
    // Asks for a window of `width` x `height` pixels (a memory frame: at most its first size).
    void resizeWindow(int width, int height);

  private:
    Director() = default;
    void updateProjection();
    void followVisibleSize(Size before);
    void swapScene();

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Renderer> renderer_;
    Scheduler scheduler_;
    EventDispatcher dispatcher_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<Label> stats_;
    Size design_{960, 640};
    Size visible_{960, 640};
    double interval_ = 1.0 / 60.0;
    std::uint64_t frames_ = 0;
    bool displayStats_ = false;
    bool leaveOutHidden_ = true;
    bool paused_ = false;
    bool animating_ = true;
    bool quit_ = false;
    bool inBackground_ = false;
    bool staysInForeground_ = false;
    bool skipDrawing_ = false;
    int stepsPerDraw_ = 1;
    bool inputOrderStale_ = true;  // nothing drawn yet
};

}  // namespace ct
