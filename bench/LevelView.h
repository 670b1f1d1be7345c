#pragma once
// Levels as the player sees them, built for benchmarks on the headless software renderer:
// the level scene the game plays (room, items, cats, mouse, HUD), made in one place so that
// every benchmark built on it follows the game.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

// One level's scene.
struct LevelScene {
    ct::RefPtr<ct::Scene> scene;
    ct::Node* room = nullptr;  // the room's picture
};

// `level` as "W-L"; null when the level cannot be built. Needs an open view.
std::unique_ptr<LevelScene> buildLevel(const std::string& level);
// Every level the built data has ("W-L"), in world and level order.
std::vector<std::string> builtLevels();

// Opens the headless frame (or, `windowed`, a window on SDL's dummy video driver, drawn and
// presented as the player's are) and the game's data for a benchmark that makes its own scenes.
void openBenchView(int width, int height, bool windowed = false);
void closeBenchView();

// A level running in a headless frame of width x height pixels for the object's lifetime.
class LevelView {
  public:
    LevelView(const std::string& level, int width, int height);
    ~LevelView();
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    bool ok() const { return level_ != nullptr; }
    ct::Node* room() const { return level_ ? level_->room : nullptr; }

  private:
    std::unique_ptr<LevelScene> level_;
};
