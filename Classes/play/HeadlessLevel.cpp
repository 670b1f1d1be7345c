/*
 * Runs one level without a window, one frame per step() call, with a fixed random seed and a clock
 * that counts frames instead of real time. Each step delivers the scripted events and taps first,
 * then advances the director. It works on shared singletons, so only one such level can exist at a
 * time.
 */
#include "Classes/play/HeadlessLevel.h"

#include "Classes/play/Tutorial.h"

#include "Classes/level/GameConstants.h"
#include "Classes/level/Utils.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/RunLog.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"

HeadlessLevel::HeadlessLevel(int world, int level) {
    ct::DirectorConfig config;
    config.headless = true;
    ct::Director& director = ct::Director::instance();
    director.init(config);
    ct::rng().seed(ct::Random::kDefaultSeed);
    // Sixty frames add 1000. Multiplying before dividing keeps the rounding from piling up: frames
    // 1, 2 and 3 add 16, 33 and 50.
    ct::setClockSource(
        [] { return 1'000'000'000'000 + std::int64_t(ct::Director::instance().frames()) * 1000 / 60; });
    RunLog::instance().clear();
    RunLog::instance().setEnabled(false);
    // GameScene::init() reads both from Progress, so they are set before scene() is called.
    Progress::setWorld(world);
    Progress::setLevel(level);
    Tutorial::forgetSeen();
    ct::RefPtr<ct::Scene> scene = GameScene::scene();
    // player_ stays empty after a failure, so add() and step() do nothing, and step() never sets
    // ended_.
    if (!scene) return;
    director.setDesignResolution(float(game::kDesignWidth), float(game::kDesignHeight));
    director.runWithScene(scene);
    director.setSkipDrawing(true);
    for (const auto& child : scene->children()) {
        if (auto* level2 = dynamic_cast<GameScene*>(child.get())) game_ = level2;
    }
    player_.emplace(ReplayScript{});
}

HeadlessLevel::~HeadlessLevel() {
    ct::Director::instance().setSkipDrawing(false);
    ct::Director::instance().shutdown();
    ct::SpriteFrameCache::instance().removeAll();
    Utils::purgeUtils();
    ct::setClockSource({});
}

std::uint64_t HeadlessLevel::frame() const {
    return ct::Director::instance().frames();
}

void HeadlessLevel::add(std::vector<ReplayEvent> events) {
    if (!player_) return;
    for (ReplayEvent& e : events) player_->append(std::move(e));
}

void HeadlessLevel::step() {
    if (ended_ || !player_) return;
    ct::Director& director = ct::Director::instance();
    ct::setCurrentFrame(director.frames());
    // At the script's end the director is not stepped, so the frame count stays where it is.
    if (!player_->deliver(director.frames())) {
        ended_ = true;
        return;
    }
    if (taps_) taps_->deliver(director.frames());
    director.stepFrame();
}

void HeadlessLevel::tapButton(const std::string& name) {
    ReplayEvent tap;
    // Stamped with the current frame, for the next step(). emplace() below replaces any earlier
    // tap, so two calls without a step between them leave only the second.
    tap.frame = frame();
    tap.type = ReplayEvent::Type::Tap;
    tap.space = ReplayEvent::Space::Button;
    tap.button = name;
    ReplayScript script;
    script.fileName = "tap";
    script.events.push_back(std::move(tap));
    taps_.emplace(std::move(script));
}
