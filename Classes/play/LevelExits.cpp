/*
 * Replaces the running level with the menu, the same level or the next one. Each way out makes its
 * scene first, and leaveFor sets leaving_ only when there is one, so a failed attempt leaves the
 * level running and another can follow.
 */
#include "Classes/play/LevelExits.h"

#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"

void LevelExits::Exit() {
    if (leaving_) return;
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("kqMenu.plist", "kqMenu.png");
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("levSelect.plist", "levSelect.png");
    // Until the menu exists the level starts again.
    ct::RefPtr<ct::Scene> next = SceneFlow::make(SceneFlow::menu);
    if (!next) next = SceneFlow::make(SceneFlow::level);
    leaveFor(next);
}

void LevelExits::Retry() {
    if (leaving_) return;
    leaveFor(SceneFlow::make(SceneFlow::level));
}

void LevelExits::Next() {
    if (leaving_) return;
    // The win has just opened the next level of this world; after the last one the grid
    // shows what opened.
    if (level_ + 1 >= Progress::kLevelsPerWorld) {
        Exit();
        return;
    }
    // Progress moves on before the scene is made and goes back to this level if none results.
    Progress::setLevel(level_ + 1);
    ct::RefPtr<ct::Scene> next = SceneFlow::make(SceneFlow::level);
    if (!next) {
        Progress::setLevel(level_);
        ct::logf("VELL level %s: the next level does not start; back to the grid", levelName_.c_str());
        // leaving_ is still false here, so Exit passes its own check and can leave.
        Exit();
        return;
    }
    leaveFor(next);
}

void LevelExits::leaveFor(const ct::RefPtr<ct::Scene>& next) {
    if (!next) {
        ct::logf("VELL level %s: there is no scene to leave for", levelName_.c_str());
        return;
    }
    leaving_ = true;
    ct::Director::instance().replaceScene(next);
}
