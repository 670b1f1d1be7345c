/*
 * Plays a level in-process, one frame at a time, and answers questions from the run log. The
 * constructor sets process-wide state (director, data directory, random seed, clock, run log,
 * scene hook) and the destructor resets much of it, so two runs must not overlap. Custom levels
 * have to be written before start loads them. From then on runTo hands the script's input to each
 * frame before stepping it, and the event queries search the log's JSON text.
 */
#include "support/LevelRun.h"

#include <fstream>

#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/play/Tutorial.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "map_file_fixture.h"

namespace ct::test {

LevelRun::LevelRun(const std::string& dataDir) {
    if (dataDir.empty()) {
        dir_ = scratch_.path();
        for (const auto& entry : std::filesystem::directory_iterator(CRUMBTRAIL_ASSET_DIR)) {
            std::error_code ec;
            std::filesystem::create_symlink(entry.path(), dir_ / entry.path().filename(), ec);
        }
    } else {
        dir_ = dataDir;
    }
    DirectorConfig config;
    config.headless = true;
    Director::instance().init(config);
    FileUtils::instance().setDataDir(dir_.string());
    rng().seed(Random::kDefaultSeed);
    // Time follows the frame count, so 60 frames advance it by 1000 however fast the test runs.
    // Multiplying before dividing keeps rounding from piling up: frames 1, 2 and 3 add 16, 33 and
    // 50.
    setClockSource(
        [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
    RunLog::instance().clear();
    RunLog::instance().setEnabled(true);
    Progress::setSoundOn(true);
    SceneFlow::level = [] { return GameScene::scene(); };
}

LevelRun::~LevelRun() {
    // The director is a singleton that outlives this object, so the skip flag set by start must
    // not leak into the next test.
    Director::instance().setSkipDrawing(false);
    Director::instance().shutdown();
    SpriteFrameCache::instance().removeAll();
    Utils::purgeUtils();
    setClockSource({});
    SceneFlow::level = nullptr;
    RunLog::instance().setEnabled(false);
    RunLog::instance().clear();
}

void LevelRun::writeLevel(int world, int level, const MapFileFixture& map, int columns, int rows,
                          int tileSize) {
    const std::string name = "lev" + std::to_string(world) + "-" + std::to_string(level);
    const auto bytes = map.bytes();
    // In the scratch folder these names may be links to the built assets. Opening one for writing
    // would follow the link and overwrite the asset itself, so the link is removed first and a
    // plain file takes its place.
    std::filesystem::remove(dir_ / (name + ".kqproj"));
    std::filesystem::remove(dir_ / (name + ".xml"));
    std::ofstream(dir_ / (name + ".kqproj"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(dir_ / (name + ".xml")) << "<root width=\"" << columns * tileSize << "\" height=\""
                                          << rows * tileSize << "\"><layers/></root>";
}

bool LevelRun::start(int world, int level, bool draw) {
    // The scene factory takes no arguments, so world and level have to be in Progress before it is
    // called.
    Progress::setWorld(world);
    Progress::setLevel(level);
    Tutorial::forgetSeen();
    RefPtr<Scene> scene = GameScene::scene();
    if (!scene) return false;
    Director& director = Director::instance();
    director.setDesignResolution(960, 640);
    director.runWithScene(scene);
    director.setSkipDrawing(!draw);
    return true;
}

// A script that fails to parse leaves its message in `error` and any earlier player in place.
bool LevelRun::script(const std::string& text) {
    auto parsed = ReplayScript::parse(text, "script", error);
    if (!parsed) return false;
    player_.emplace(std::move(*parsed));
    return true;
}

std::uint64_t LevelRun::frame() const {
    return Director::instance().frames();
}

// The target is a total, not a number of frames to add: at frame 10, runTo(12) steps twice and
// runTo(5) does nothing.
void LevelRun::runTo(std::uint64_t target) {
    Director& director = Director::instance();
    while (!ended_ && director.frames() < target) {
        setCurrentFrame(director.frames());
        // Input is delivered before the step so that this frame acts on it. When the player
        // returns false the frame is not stepped, and later calls do nothing because ended_ stays
        // set.
        if (player_ && !player_->deliver(director.frames())) {
            ended_ = true;
            break;
        }
        director.stepFrame();
    }
}

GameScene* LevelRun::game() const {
    Scene* running = Director::instance().runningScene();
    if (!running) return nullptr;
    for (const auto& child : running->children()) {
        if (auto* level = dynamic_cast<GameScene*>(child.get())) return level;
    }
    return nullptr;
}

// Cuts the text after "events" into pieces from each '{' to the next '}'. This holds only while
// events are flat objects without braces in their strings; a nested object would end its event
// early.
std::vector<std::string> LevelRun::events(const std::string& text) const {
    std::vector<std::string> found;
    const std::string json = RunLog::instance().toJson(0);
    const auto start = json.find("\"events\"");
    std::size_t at = json.find('{', start);
    while (at != std::string::npos) {
        const std::size_t end = json.find('}', at);
        const std::string event = json.substr(at, end - at + 1);
        if (event.find(text) != std::string::npos) found.push_back(event);
        at = json.find('{', end);
    }
    return found;
}

// The match includes the closing quote, so a type that merely begins with the given name is not
// counted. It also depends on the log writing exactly one space after the colon.
int LevelRun::count(const std::string& type) const {
    return int(events("\"type\": \"" + type + "\"").size());
}

namespace {
long long frameOf(const std::string& event) {
    const auto at = event.find("\"frame\": ");
    // 9 is the length of the searched text `"frame": `, so parsing starts at the first digit and
    // stops at the first character after the number.
    return at == std::string::npos ? -1 : std::stoll(event.substr(at + 9));
}
}  // namespace

long long LevelRun::firstFrame(const std::string& type) const {
    const auto found = events("\"type\": \"" + type + "\"");
    return found.empty() ? -1 : frameOf(found.front());
}

long long LevelRun::lastFrame(const std::string& type) const {
    const auto found = events("\"type\": \"" + type + "\"");
    return found.empty() ? -1 : frameOf(found.back());
}

std::string LevelRun::json() const {
    return RunLog::instance().toJson(frame());
}

}  // namespace ct::test

namespace ct::test {
bool LevelRun::screenshot(const std::string& path) {
    // Stepping may have skipped drawing, so the frame is drawn here before it is saved.
    Director::instance().drawFrame();
    return Director::instance().saveScreenshot(path);
}
}  // namespace ct::test
