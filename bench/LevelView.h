#pragma once
// A level as the player sees it, built for benchmarks on the headless software renderer:
// today the room viewer with the level's items on its game layer. When the level scene
// exists it takes the viewer's place here, and every benchmark built on this follows.
#include <memory>
#include <string>

#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "engine/scene/Node.h"

class LevelView {
  public:
    // `level` as "W-L"; opens a headless frame of width x height pixels and runs the level.
    LevelView(const std::string& level, int width, int height);
    // Leaves the level and closes the frame.
    ~LevelView();
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    bool ok() const { return room_ != nullptr; }
    // The room's picture.
    ct::Node* room() const { return room_; }

  private:
    TiledMap map_;
    LevelItems items_;
    ct::Node* room_ = nullptr;
};

// Opens the headless frame and the game's data for a benchmark that makes its own scenes.
void openBenchView(int width, int height);
void closeBenchView();
