#pragma once
// The scene shown at launch until the splash and menus take its place: the game's name
// on a warm background.
#include "engine/scene/Scene.h"

class StartScene : public ct::Layer {
  public:
    static ct::RefPtr<ct::Scene> scene();
    static ct::RefPtr<StartScene> create();
    bool init() override;
};
