#pragma once
// The game's three lifecycle entry points: launch (design resolution, frame interval,
// sound preloading, first scene), going to the background (freeze everything, pause a
// running level) and coming back (resume, and the audio when sound is on).
#include <functional>

#include "engine/app/Application.h"
#include "engine/scene/Scene.h"

class AppDelegate : public ct::Application {
  public:
    // The effects preloaded at launch, in their order.
    static constexpr const char* kPreloadedEffects[] = {
        "open.wav",    "fight.wav", "fall_bounce_1.mp3", "alarm.wav", "tubeIn.wav", "crunch1.wav",
        "crunch2.wav", "bark.wav",  "trap2.wav",         "slide.wav", "fall.wav"};

    // Makes the first scene; the splash by default. The launch also fills in SceneFlow's
    // menu and level makers where nobody has yet.
    std::function<ct::RefPtr<ct::Scene>()> firstScene;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
