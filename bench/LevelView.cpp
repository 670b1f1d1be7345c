#include "LevelView.h"

#include "Classes/app/RoomScene.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

void openBenchView(int width, int height) {
    ct::setLogToStderr(false);
    ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    ct::DirectorConfig view;
    view.width = width;
    view.height = height;
    ct::Director::instance().init(view);
    ct::Director::instance().setDesignResolution(960, 640);
}

void closeBenchView() {
    ct::Director::instance().shutdown();
    ct::SpriteFrameCache::instance().removeAll();
    ct::setLogToStderr(true);
}

LevelView::LevelView(const std::string& level, int width, int height) {
    openBenchView(width, height);
    const auto dash = level.find('-');
    const int world = std::stoi(level.substr(0, dash)), number = std::stoi(level.substr(dash + 1));
    ct::RefPtr<ct::Scene> scene = RoomScene::scene(world, number);
    if (!scene || scene->children().empty()) return;
    auto* viewer = static_cast<RoomScene*>(scene->children().front().get());
    ct::Node* gameLayer = viewer->gameLayer();
    if (!gameLayer || gameLayer->children().empty()) return;
    room_ = gameLayer->children().front().get();
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet);
    if (map_.createExampleMap("lev" + level)) items_ = Items::createForLevel(map_, gameLayer);
    ct::Director::instance().runWithScene(scene);
    ct::Director::instance().stepFrame();  // sorts, starts the items' actions
}

LevelView::~LevelView() {
    items_ = {};
    closeBenchView();
}
