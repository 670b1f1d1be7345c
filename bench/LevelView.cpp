#include "LevelView.h"

#include <algorithm>
#include <filesystem>

#include "Classes/app/RoomScene.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"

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

std::unique_ptr<LevelScene> buildLevel(const std::string& level) {
    const auto dash = level.find('-');
    if (dash == std::string::npos) return nullptr;
    const int world = std::stoi(level.substr(0, dash)), number = std::stoi(level.substr(dash + 1));
    auto built = std::make_unique<LevelScene>();
    built->scene = RoomScene::scene(world, number);
    if (!built->scene || built->scene->children().empty()) return nullptr;
    auto* viewer = static_cast<RoomScene*>(built->scene->children().front().get());
    ct::Node* gameLayer = viewer->gameLayer();
    if (!gameLayer || gameLayer->children().empty()) return nullptr;
    built->room = gameLayer->children().front().get();
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet);
    if (built->map.createExampleMap("lev" + level))
        built->items = Items::createForLevel(built->map, gameLayer);
    return built;
}

std::vector<std::string> builtLevels() {
    std::vector<std::pair<std::pair<int, int>, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(CRUMBTRAIL_ASSET_DIR, ec)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".kqproj" || name.rfind("lev", 0) != 0) continue;
        const std::string level = name.substr(3);
        const auto dash = level.find('-');
        if (dash == std::string::npos) continue;
        found.push_back({{std::atoi(level.c_str()), std::atoi(level.c_str() + dash + 1)}, level});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> levels;
    for (auto& [key, level] : found) levels.push_back(level);
    return levels;
}

LevelView::LevelView(const std::string& level, int width, int height) {
    openBenchView(width, height);
    level_ = buildLevel(level);
    if (!level_) return;
    ct::Director::instance().runWithScene(level_->scene);
    ct::Director::instance().stepFrame();  // sorts, starts the items' actions
}

LevelView::~LevelView() {
    level_.reset();
    closeBenchView();
}
