#pragma once
// Cats and a mouse on a small level map, stepped frame by frame in a headless director with
// the game's own level sheet: the fixture for the cats' behaviour tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/level/TiledMap.h"
#include "Classes/level/Waypoint.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Random.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/settings/Settings.h"
#include "tests/map_file_fixture.h"
#include "tests/support/Headless.h"

class CatTest : public ct::test::HeadlessTest {
  protected:
    static constexpr int kTile = 64;
    static constexpr float kDt = 1.0f / 60.0f;
    using Cell = std::pair<int, int>;  // (column, row), row 0 at the bottom

    void SetUp() override {
        HeadlessTest::SetUp();
        ct::Director::instance().stopAnimation();  // behaviour only: nothing is drawn
        ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        ASSERT_TRUE(ct::SpriteFrameCache::instance().addSpriteFramesWithFile("pemmet.plist"));
        ct::Settings::instance().clear();
        ct::rng().seed(7);
        ct::Audio::instance().clearEvents();
        ct::clearMissingAssets();
        layer_ = ct::Node::create();
        scene()->addChild(layer_);
    }

    void TearDown() override {
        cats_.clear();
        mouse_.reset();
        map_.reset();
        layer_ = nullptr;
        HeadlessTest::TearDown();
    }

    // A map from rows drawn top first ('#' blocked); routes are chains of grid cells, each
    // point linked to the one before it (close a loop by repeating the first cell).
    TiledMap& load(const std::vector<std::string>& rows, const std::vector<std::vector<Cell>>& chains = {}) {
        const auto height = static_cast<std::int32_t>(rows.size());
        MapFileFixture fixture(static_cast<std::int32_t>(rows.front().size()), height, kTile);
        fixture.draw(rows);
        for (const auto& chain : chains) {
            std::vector<std::pair<std::int32_t, std::int32_t>> fileCells;
            for (const auto& [c, r] : chain) fileCells.emplace_back(c, height - 1 - r);
            if (chain.size() > 2 && chain.front() == chain.back()) {
                // A loop: the last point links back to the first rather than repeating it.
                fileCells.pop_back();
                MapFileFixture::Route route;
                for (std::size_t i = 0; i < fileCells.size(); ++i) {
                    route.push_back({fileCells[i].first, fileCells[i].second, {}});
                    if (i > 0) route.back().links.push_back(fileCells[i - 1]);
                }
                route.back().links.push_back(fileCells.front());
                fixture.addRoute(route);
            } else {
                fixture.addChain(fileCells);
            }
        }
        map_ = std::make_unique<TiledMap>();
        const auto bytes = fixture.bytes();
        EXPECT_TRUE(map_->loadFromBytes(bytes, "cats.kqproj"));
        return *map_;
    }

    Cat& addCat(int kind, Cell start) {
        cats_.push_back(Cat::create(kind, *map_, layer_.get(), point(start) / float(kTile)));
        return *cats_.back();
    }

    Mouse& addMouse(ct::Vec2 at) {
        mouse_ = std::make_unique<Mouse>(map_.get(), layer_.get());
        layer_->addChild(mouse_->getMainActor());
        mouse_->getMainActor()->setPosition(at);
        return *mouse_;
    }
    void putMouse(ct::Vec2 at) { mouse_->getMainActor()->setPosition(at); }

    static ct::Vec2 point(Cell cell) { return {float(cell.first * kTile), float(cell.second * kTile)}; }

    // One game frame: every cat, then the mouse, then the engine's actions.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            for (auto& cat : cats_) cat->update(kDt, mouse_.get());
            if (mouse_) mouse_->update(kDt, mouse_.get());
            frames(1);
        }
    }
    // Steps until done() holds; the number of frames taken, or -1 after limit frames.
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (done()) return i;
        }
        return -1;
    }
    // The waypoints a cat walks to over n frames, as ids (each arrival appends one).
    std::vector<int> walkRoute(Cat& cat, int n) {
        std::vector<int> visited;
        const Waypoint* last = cat.currentWaypoint;
        if (last) visited.push_back(last->id);
        for (int i = 0; i < n; ++i) {
            step();
            if (cat.currentWaypoint != last && cat.currentWaypoint)
                visited.push_back(cat.currentWaypoint->id);
            last = cat.currentWaypoint;
        }
        return visited;
    }
    static int seconds(float s) { return static_cast<int>(s * 60.0f + 0.5f); }

    static int played(std::string_view name) {
        int n = 0;
        for (const ct::AudioEvent& e : ct::Audio::instance().events()) {
            if (e.op == ct::AudioOp::PlayEffect && e.name == name) ++n;
        }
        return n;
    }

    ct::RefPtr<ct::Node> layer_;
    std::unique_ptr<TiledMap> map_;
    std::vector<std::unique_ptr<Cat>> cats_;
    std::unique_ptr<Mouse> mouse_;
};
