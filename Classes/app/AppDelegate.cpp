/*
 * Brings the game up at launch, freezes it when it goes to the background and thaws it on return.
 * Launch sets up the director, fills in the scene makers and only then runs the first scene. The
 * two background handlers mirror each other through the shared director and audio singletons,
 * except that sound comes back only if the player has it on.
 */
#include "Classes/app/AppDelegate.h"

#include "Classes/frontend/LogoScene.h"
#include "Classes/frontend/MenuScene.h"
#include "Classes/level/GameConstants.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/PausesOnBackground.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"

bool AppDelegate::applicationDidFinishLaunching() {
    ct::Director& director = ct::Director::instance();
    // A view that already exists is kept with its own size and mode; only a missing one is created
    // here, from the defaults plus the title.
    if (!director.hasView()) {
        ct::DirectorConfig view;
        view.title = game::kTitle;
        if (!director.init(view)) return false;
    }
    director.setDesignResolution(game::kDesignWidth, game::kDesignHeight);
    director.setDisplayStats(false);
    director.setAnimationInterval(game::kFrameStep);
    // Where scenes lead: the menu, and the level stored in "World" and "Level".
    if (!SceneFlow::menu) SceneFlow::menu = [] { return MenuScene::scene(); };
    // Must precede the first scene, since firstScene may itself ask SceneFlow for the level. A
    // maker that is already set is left alone.
    if (!SceneFlow::level) SceneFlow::level = [] { return GameScene::scene(); };
    director.runWithScene(firstScene ? firstScene() : LogoScene::scene());
    director.resume();
    ct::Audio& audio = ct::Audio::instance();
    for (const char* effect : kPreloadedEffects) audio.preloadEffect(effect);
    Progress::setFromHelp(false);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ct::Director& director = ct::Director::instance();
    director.pause();
    director.stopAnimation();
    if (ct::Scene* running = director.runningScene()) {
        // Held for the step: pausing may change the scene's children.
        const std::vector<ct::RefPtr<ct::Node>> children = running->children();
        if (!children.empty()) {
            // Only the scene's first child is asked; the cast gives null for one that is not a
            // pausable level, and nothing more happens.
            auto* level = dynamic_cast<PausesOnBackground*>(children.front().get());
            if (level && level->pauseButtonReady()) level->pauseFromBackground();
        }
    }
    ct::Audio::instance().pauseBackgroundMusic();
    ct::Audio::instance().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    ct::Director& director = ct::Director::instance();
    director.resume();
    director.startAnimation();
    // With sound off, the music and effects paused on the way out stay paused.
    if (Progress::soundOn()) {
        ct::Audio::instance().resumeBackgroundMusic();
        ct::Audio::instance().resumeAllEffects();
    }
}
