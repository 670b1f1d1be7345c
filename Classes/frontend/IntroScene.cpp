/*
 * Runs the slideshow from parts that init builds up front: pictures hidden, and texts stacked in
 * the balloon with the first one opaque. Each finished touch moves pageIndex on by one, which
 * cross-fades two texts, flies in the next picture over those already landed and dips the balloon.
 * A touch on the last page, the close button and the back key all end in closeIntro, which changes
 * the scene once.
 */
#include "Classes/frontend/IntroScene.h"

#include "Classes/frontend/MenuScene.h"
#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "Classes/progress/Progress.h"
#include "Classes/text/LocalizedString.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Menu.h"

ct::RefPtr<ct::Scene> IntroScene::scene() {
    ct::RefPtr<ct::Scene> scene = ct::Scene::create();
    scene->setComposedOnce(true);  // stands still but for a few moving parts
    // If init fails the scene is still returned, without the slideshow in it.
    if (ct::RefPtr<IntroScene> layer = create()) scene->addChild(layer);
    return scene;
}

ct::RefPtr<IntroScene> IntroScene::create() {
    ct::RefPtr<IntroScene> layer(new IntroScene());
    if (!layer->init()) return {};
    return layer;
}

// Each point lies 200 units beyond an edge or a corner, with the centre cut to whole units. For
// 960 x 640, page 2 waits at (-200, 320). Page 8 has no case of its own and takes the default, the
// same corner as page 1.
ct::Vec2 IntroScene::parkedPoint(int page, float w, float h) {
    const float cx = static_cast<float>(static_cast<int>(w / 2));
    const float cy = static_cast<float>(static_cast<int>(h / 2));
    switch (page) {
        case 0:
            return {-200, -200};
        case 1:
            return {w + 200, h + 200};
        case 2:
            return {-200, cy};
        case 3:
            return {w + 200, cy};
        case 4:
            return {-200, h + 200};
        case 5:
            return {w + 200, -200};
        case 6:
            return {cx, h + 200};
        case 7:
            return {cx, -200};
        default:
            return {w + 200, h + 200};
    }
}

ct::Vec2 IntroScene::landingPoint(int page, float w, float h) {
    static constexpr float kOffsets[kPages][2] = {{0, 0},      {50, -50},   {-50, 50},
                                                  {65, 65},    {-120, -55}, {120, -70},
                                                  {-140, 120}, {140, 100},  {-160, -65}};
    const float cx = static_cast<float>(static_cast<int>(w / 2));
    const float cy = static_cast<float>(static_cast<int>(h / 2));
    // A page out of range takes the nearest valid one: page 12 lands like page 8, at (480 - 160,
    // 320 - 65) = (320, 255).
    const int p = page < 0 ? 0 : page >= kPages ? kPages - 1 : page;
    return {cx + kOffsets[p][0], cy + kOffsets[p][1]};
}

bool IntroScene::init() {
    if (!Layer::init()) return false;
    RunLog::instance().sceneEntered("IntroScene");
    win_ = {ScreenFit::kWidth, ScreenFit::kHeight};
    const float w = win_.width, h = win_.height;
    stage_.build(this, {12, 115, 174, 255});
    // Fitted before the pictures are made, because bringIn(0) at the end of init reads this fit
    // for its starting point.
    stage_.fit(ct::Director::instance().visibleSize());
    ct::Node* stage = stage_.node();

    ct::KeyListener keys;
    keys.onKeyReleased = [this](ct::KeyCode key) { onKeyReleased(key); };
    ct::Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));
    const std::string font = Utils::sharedUtils()->getCustomFont();
    // MenuScene::init reads this flag and, when it is set, does not start the menu music again.
    Progress::setFromHelp(true);

    // The sheets go into the cache before the sprites below ask for frames by name.
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("kqMenu.plist", "kqMenu.png");
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("levSelect.plist", "levSelect.png");

    ct::RefPtr<ct::Sprite> bullseye = ct::Sprite::createWithSpriteFrameName("Bulleye.png");
    bullseye->setPosition(490, 375);
    stage->addChild(bullseye);

    for (int p = 0; p < kPages; ++p) {
        ct::RefPtr<ct::Sprite> picture = ct::Sprite::create(kPictures[p]);
        // A provisional place: bringIn sets the starting point again from the window's real size.
        picture->setPosition(parkedPoint(p, w, h));
        picture->setVisible(false);  // bringIn shows it, from beyond the window's edge
        picture->setName(kPictures[p]);
        stage->addChild(picture, 1);
        pagePictures[static_cast<std::size_t>(p)] = picture;
    }

    textBalloon = ct::Sprite::createWithSpriteFrameName("IntroBaloon.png");
    const ct::Size balloon = textBalloon->contentSize();
    for (int p = 0; p < kPages; ++p) {
        ct::RefPtr<ct::Label> text =
            Utils::sharedUtils()->createWithTTF(LocalizedString(kTextKeys[p]), font, 22, {750, 100},
                                                ct::TextHAlignment::Center, ct::TextVAlignment::Center);
        text->setColor({0, 0, 0});
        text->setPosition(balloon.width / 2, balloon.height / 2);
        // Texts after the first start transparent, ready for the fade-in that onTouchEnded gives
        // them.
        if (p != 0) text->setOpacity(0);
        textBalloon->addChild(text);
        pageTexts[static_cast<std::size_t>(p)] = text;
    }
    // Starts below the design; the move at the end of init lifts it to 80, the height each dip
    // returns to.
    textBalloon->setPosition(w / 2, -200);
    stage->addChild(textBalloon, 2);

    ct::RefPtr<ct::MenuItem> close =
        ct::MenuItem::createWithSpriteFrameName("Key_MiniExit.png", [this](ct::MenuItem*) { closeIntro(); });
    close->setName("helpClose");
    close->setPosition(60, h - 60);
    ct::RefPtr<ct::Menu> menu = ct::Menu::create({close.get()});
    menu->setPosition(0, 0);
    menu->setKeyboardFocus(true);
    stage->addChild(menu, 3);

    pageIndicator = Utils::sharedUtils()->createWithTTF(
        pageText(0), font, 30, {120, 50}, ct::TextHAlignment::Right, ct::TextVAlignment::Center);
    pageIndicator->setPosition(w - 80, h - 50);
    stage->addChild(pageIndicator, 3);

    ct::TouchListener touches;
    touches.onTouchBegan = [this](const ct::Touch& touch) { return onTouchBegan(touch); };
    touches.onTouchMoved = [this](const ct::Touch& touch) { onTouchMoved(touch); };
    touches.onTouchEnded = [this](const ct::Touch& touch) { onTouchEnded(touch); };
    ct::Director::instance().eventDispatcher().addTouchListener(this, std::move(touches));

    bringIn(0);
    textBalloon->runAction(ct::MoveTo::create(0.2, {w / 2, 80}));
    return true;
}

std::string IntroScene::pageText(int page) {
    return std::to_string(page + 1) + " / " + std::to_string(kPages);
}

void IntroScene::showPage(int page) {
    if (pageIndicator) pageIndicator->setString(pageText(page));
}

// Flies a picture to its landing point in half a second with two full turns. The landing point
// uses the design size, so the collage is the same in every window.
void IntroScene::bringIn(int page) {
    ct::Sprite* picture = pagePictures[static_cast<std::size_t>(page)].get();
    if (!picture->isVisible()) {
        // It flies in from beyond the window's edge, however wide the window is.
        const ScreenFit& fit = stage_.screen();
        const ct::Size area = fit.visibleSize();
        // parkedPoint counts from a corner at (0, 0), so the visible origin is added. If the
        // window shows 1200 x 640 units from (-120, 0), page 2 starts at (-320, 320).
        picture->setPosition(parkedPoint(page, area.width, area.height) + fit.visibleOrigin());
    }
    picture->setVisible(true);
    picture->runAction(ct::spawn(ct::MoveTo::create(0.5, landingPoint(page, win_.width, win_.height)),
                                 ct::RotateBy::create(0.5, 720)));
}

void IntroScene::onTouchEnded(const ct::Touch&) {
    // p is the page that was in front. On the last page p is 8 and the slideshow closes; a further
    // touch gets 9, matches neither branch and does nothing.
    const int p = pageIndex++;
    if (p < kPages - 1) {
        ct::Label* out = pageTexts[static_cast<std::size_t>(p)].get();
        ct::Label* in = pageTexts[static_cast<std::size_t>(p) + 1].get();
        out->stopAllActions();  // a fade-in still running would fight the fade-out
        out->runAction(ct::FadeOut::create(0.3));
        in->runAction(ct::FadeIn::create(0.3));
        bringIn(p + 1);
        showPage(p + 1);
        // The balloon dips: restarted, never two dips at once.
        textBalloon->stopAllActions();
        // Absolute targets bring the balloon back to 80 even when the stop above caught it halfway
        // through a move.
        textBalloon->runAction(ct::sequence(ct::MoveTo::create(0.2, {win_.width / 2, -200}),
                                            ct::MoveTo::create(0.2, {win_.width / 2, 80})));
    } else if (p == kPages - 1) {
        closeIntro();
    }
}

void IntroScene::onKeyReleased(ct::KeyCode key) {
    ct::tracef("VELL %d ", static_cast<int>(key));
    if (key == ct::KeyCode::Back) closeIntro();
}

void IntroScene::closeIntro() {
    // Several inputs lead here, and a second one before the scene has changed must not replace the
    // scene again.
    if (leaving_) return;
    leaving_ = true;
    ct::Director::instance().replaceScene(MenuScene::scene());
}

void IntroScene::visibleSizeChanged(ct::Size before, ct::Size now) {
    ct::Layer::visibleSizeChanged(before, now);
    // Refitting the stage is enough: landed pictures move with it, and one in flight keeps its
    // target in design units.
    stage_.fit(now);
}
