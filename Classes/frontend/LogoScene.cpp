/*
 * Plays the splash from action sequences that init starts together, so the delays alone keep the
 * logos in order. The third logo's sequence also drives the rest: it loads the sheets, then calls
 * GoToGame.
 */
#include "Classes/frontend/LogoScene.h"

#include "Classes/frontend/MenuScene.h"
#include "Classes/play/RunLog.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

ct::RefPtr<ct::Scene> LogoScene::scene() {
    ct::RefPtr<ct::Scene> scene = ct::Scene::create();
    scene->addChild(create());
    return scene;
}

ct::RefPtr<LogoScene> LogoScene::create() {
    ct::RefPtr<LogoScene> layer(new LogoScene());
    if (!layer->init()) return {};
    return layer;
}

bool LogoScene::init() {
    if (!Layer::init()) return false;
    RunLog::instance().sceneEntered("LogoScene");
    const ct::Vec2 centre{ScreenFit::kWidth * 0.5f, ScreenFit::kHeight * 0.5f};
    // The logos stand on a stage fitted to the window, over black; the white layer covers
    // all of the window.
    stage_.build(this, {0, 0, 0, 255}, 0, false);
    ct::Node* stage = stage_.node();

    ct::RefPtr<ct::ColorLayer> white = ct::ColorLayer::create({255, 255, 255, 255});
    stage->addChild(white, 1);
    // Registered before the fit below, which gives the white layer its size.
    stage_.addCover(white.get());
    stage_.fit(ct::Director::instance().visibleSize());

    ct::RefPtr<ct::Sprite> logos[3];
    const int z[3] = {1, 1, 0};  // the third lies beneath the white layer
    for (int i = 0; i < 3; ++i) {
        logos[i] = ct::Sprite::create(kLogos[i]);
        logos[i]->setPosition(centre);
        logos[i]->setOpacity(0);
        stage->addChild(logos[i], z[i]);
    }

    // In by 0.2 s, held until 1.2, gone at 1.4.
    logos[0]->runAction(
        ct::sequence(ct::FadeIn::create(0.2), ct::DelayTime::create(1.0), ct::FadeOut::create(0.2)));
    // Starts at 1.6 s, after a short gap, and is gone at 3.0.
    logos[1]->runAction(ct::sequence(ct::DelayTime::create(1.6), ct::FadeIn::create(0.2),
                                     ct::DelayTime::create(1.0), ct::FadeOut::create(0.2)));
    // Fades from 2.8 to 3.0 s, together with the second logo, and so uncovers the third one's
    // place.
    white->runAction(ct::sequence(ct::DelayTime::create(2.8), ct::FadeOut::create(0.2)));
    // In from 3.2 to 3.4 s, sheets loaded at 3.6, faded out and GoToGame called at 3.8. That sum
    // is kDuration, so a changed delay has to be changed there too. The load comes while the logo
    // is fully shown and nothing moves, which hides the wait.
    logos[2]->runAction(ct::sequence(ct::DelayTime::create(3.2), ct::FadeIn::create(0.2),
                                     ct::DelayTime::create(0.2), ct::CallFunc::create([] { loadTexture(); }),
                                     ct::FadeOut::create(0.2), ct::CallFunc::create([this] { GoToGame(); })));
    return true;
}

void LogoScene::loadTexture() {
    ct::SpriteFrameCache& cache = ct::SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile("kqMenu.plist", "kqMenu.png");
    cache.addSpriteFramesWithFile("levSelect.plist", "levSelect.png");
}

void LogoScene::visibleSizeChanged(ct::Size before, ct::Size now) {
    ct::Layer::visibleSizeChanged(before, now);
    // The refit moves the logos and resizes the white layer without touching the running
    // sequences.
    stage_.fit(now);
}

void LogoScene::GoToGame() {
    ct::Director::instance().replaceScene(MenuScene::scene());
    removeAllChildren(true);
}
