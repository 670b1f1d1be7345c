/*
 * Opens and closes the engine for benchmarks and builds playable levels in it. A view has to be
 * open before a level is built, and the wanted world and level reach the scene through the global
 * Progress settings, not as arguments. LevelView strings these steps together for one level and
 * undoes them in reverse order. The director and caches are shared, so closing one view closes
 * them for everything else.
 */
#include "LevelView.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Classes/play/GameScene.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr int kSettleFrames = 200;

}  // namespace

void openBenchView(int width, int height, bool windowed) {
    ct::setLogToStderr(false);
    ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    ct::DirectorConfig view;
    if (windowed) {
        // The last argument 0 keeps a driver already set in the environment; SDL reads the
        // variable when video starts, so this comes before init.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        view.headless = false;
    }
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
    Progress::setSoundOn(false);
    // "2-9" selects world 2, level 9. stoi throws when a part does not begin with a number.
    Progress::setWorld(std::stoi(level.substr(0, dash)));
    Progress::setLevel(std::stoi(level.substr(dash + 1)));
    auto built = std::make_unique<LevelScene>();
    built->scene = GameScene::scene();
    if (!built->scene) return nullptr;
    for (const auto& child : built->scene->children()) {
        if (auto* game = dynamic_cast<GameScene*>(child.get())) built->room = game->roomSprite();
    }
    if (!built->room) return nullptr;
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
        // Sorting by numbers puts 2-9 before 2-10, which text order would reverse; atoi stops at
        // the dash.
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
    // Past the start spotlight, as the level is played.
    for (int i = 0; i < kSettleFrames; ++i) ct::Director::instance().stepFrame();
}

LevelView::~LevelView() {
    // Members are destroyed after this body, when the director would already be shut down, so the
    // scene is released here first.
    level_.reset();
    closeBenchView();
}
