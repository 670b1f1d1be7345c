#pragma once
// Where one scene leads to the next. Scenes of a lower folder cannot name the scenes of a
// higher one (the level cannot include the menu), so the application fills these in at
// launch and every scene asks here for the scene it hands over to.
#include <functional>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

struct SceneFlow {
    using Maker = std::function<ct::RefPtr<ct::Scene>()>;

    // The main menu, freshly built (a level's exit, the HUD's YES).
    static Maker menu;
    // The level stored in "World" and "Level" (the menu's level start, a restart from the menu).
    static Maker level;

    // The scene a maker builds, or null when none is set or it fails.
    static ct::RefPtr<ct::Scene> make(const Maker& maker) {
        return maker ? maker() : ct::RefPtr<ct::Scene>();
    }
};
