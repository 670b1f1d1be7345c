#pragma once
// The ways out of a level: to the menu (Exit), the same level again (Retry), or the next
// level of the world (Next; the grid after the world's last level). A level leaves once:
// whatever comes after the first way out is ignored.
#include <string>

#include "engine/scene/Scene.h"

class LevelExits {
  public:
    LevelExits() = default;
    LevelExits(int level, std::string levelName) : level_(level), levelName_(std::move(levelName)) {}

    void Exit();
    void Retry();
    void Next();
    bool leaving() const { return leaving_; }

  private:
    void leaveFor(const ct::RefPtr<ct::Scene>& next);

    int level_ = 0;
    std::string levelName_;
    bool leaving_ = false;
};
