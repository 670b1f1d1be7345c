#pragma once
// A headless level floor for character tests: a small sprite sheet with every picture the
// mouse, the route dots and the items ask for, a level map drawn from rows of characters,
// and a game layer in the running scene. Frames step the director, so actions, animations
// and the frame clock (1000/60 ms per frame) all run as in the game.
#include <memory>
#include <string>
#include <vector>

#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "engine/render/SpriteFrameCache.h"
#include "map_file_fixture.h"
#include "support/Headless.h"
#include "support/TestSheet.h"

namespace ct::test {

// Every frame the mouse loads, the dot, and the items' pictures; mouse pictures 40 x 40,
// items 30 x 30 (cheese 50 x 50, so its size is 33 x 33).
inline std::vector<SheetFrame> characterFrames() {
    std::vector<SheetFrame> frames;
    auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    for (int n = 0; n < 32; ++n) frames.push_back({"P_Walk_" + twoDigits(n) + ".png", 40, 40});
    for (int n = 0; n < 8; ++n) frames.push_back({"P_Idle_" + twoDigits(n) + ".png", 40, 40});
    for (int n = 0; n < 4; ++n) frames.push_back({"P_Death_" + twoDigits(n) + ".png", 40, 40});
    frames.push_back({"Eyes_Frame1.png", 40, 40});
    frames.push_back({"Eyes_Frame2.png", 40, 40});
    frames.push_back({"Waypoint.png", 24, 24});
    frames.push_back({"cheese.png", 50, 50});
    for (const char* name : {"bigcheese.png", "time.png", "pepper.png", "heart.png", "cake.png", "dog.png",
                             "hat.png", "vase.png", "plant.png", "trap.png", "oil.png", "hole.png",
                             "OpenFX.png", "Door_Dw.png", "Door_Dw_OPEN.png", "TubeGreen_Dw.png",
                             "TubeGreen_Dw_OFF.png", "TubeBlue_Dw.png", "TubeBlue_Dw_OFF.png"}) {
        frames.push_back({name, 30, 30});
    }
    return frames;
}

class CharacterTest : public HeadlessTest {
  protected:
    static constexpr int kTile = 64;

    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(writeSheet(data_.path().string(), Items::kSheet, Items::kSheetPicture, characterFrames(),
                               [](std::size_t i, int, int) {
                                   return Color4B{std::uint8_t(40 + 3 * i), 120, 200, 255};
                               }));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet));
        layer_ = Node::create();
        scene()->addChild(layer_);
    }

    void TearDown() override {
        items_.clear();
        map_.reset();
        layer_ = nullptr;
        HeadlessTest::TearDown();
    }

    // Rows top first: '#' blocked, '~' slow floor, anything else open.
    void loadMap(const std::vector<std::string>& rows) {
        MapFileFixture fixture(std::int32_t(rows[0].size()), std::int32_t(rows.size()), kTile);
        fixture.draw(rows);
        map_ = std::make_unique<TiledMap>();
        ASSERT_TRUE(map_->loadFromBytes(fixture.bytes(), "test.kqproj"));
    }

    // The scene point of cell (column, row), row 0 at the bottom.
    static Vec2 cell(int column, int row) { return {float(column * kTile), float(row * kTile)}; }

    // An item of `kind` on cell (column, row), its node in the game layer.
    Items* addItem(int kind, int column, int row, int id, const char* picture) {
        items_.push_back(std::make_unique<Items>());
        Items* item = items_.back().get();
        item->createItemWithSprite(picture, cell(column, row), kind, kTile);
        item->id = id;
        layer_->addChild(item->node);
        return item;
    }
    std::vector<Items*> itemList() const {
        std::vector<Items*> out;
        for (const auto& item : items_) out.push_back(item.get());
        return out;
    }

    RefPtr<Node> layer_;
    std::unique_ptr<TiledMap> map_;
    std::vector<std::unique_ptr<Items>> items_;
};

}  // namespace ct::test
