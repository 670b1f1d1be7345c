/*
 * Builds a scene with the title in the middle of a plain full-window background.
 */
#include "Classes/app/StartScene.h"

#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/render/Label.h"

ct::RefPtr<ct::Scene> StartScene::scene() {
    ct::RefPtr<ct::Scene> scene = ct::Scene::create();
    scene->addChild(create());
    return scene;
}

ct::RefPtr<StartScene> StartScene::create() {
    ct::RefPtr<StartScene> layer(new StartScene());
    layer->init();
    return layer;
}

bool StartScene::init() {
    const ct::Size win = ct::Director::instance().winSize();
    addChild(ct::ColorLayer::create({255, 244, 220, 255}, win.width, win.height));
    ct::RefPtr<ct::Label> title = ct::Label::createWithTTF("Crumbtrail", "Font.ttf", 72);
    title->setColor({43, 29, 20});
    title->setPosition(win.width / 2, win.height / 2);
    // One beat grows for 0.8 s and shrinks for 0.8 s. It ends at the scale of 1.0 it started from,
    // so the repeat shows no jump.
    title->runAction(ct::RepeatForever::create(
        ct::sequence(ct::ScaleTo::create(0.8, 1.06f), ct::ScaleTo::create(0.8, 1.0f))));
    addChild(title);
    return true;
}
