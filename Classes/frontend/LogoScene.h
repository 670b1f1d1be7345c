#pragma once
// The splash: three logos one after the other on a fixed timeline (the first two on white,
// the third on the bare screen), the menu's sprite sheets loaded while the last one shows,
// then the main menu. It takes no input, so it cannot be skipped.
#include "Classes/frontend/FittedStage.h"
#include "engine/scene/Scene.h"

class LogoScene : public ct::Layer {
  public:
    // The logo pictures, in the order they appear.
    static constexpr const char* kLogos[] = {"vxlogo.png", "kestrel.png", "qm_logo.png"};
    // Seconds from the start to the call that replaces the splash by the menu.
    static constexpr double kDuration = 3.8;

    static ct::RefPtr<ct::Scene> scene();
    static ct::RefPtr<LogoScene> create();
    bool init() override;
    // The window changed size: the logos are fitted to it again.
    void visibleSizeChanged(ct::Size before, ct::Size now) override;

    // Adds the menu's two sprite sheets to the frame cache (at once; the frame waits).
    static void loadTexture();
    // Replaces the running scene by a fresh main menu and drops the logos.
    void GoToGame();

  private:
    LogoScene() = default;
    FittedStage stage_;
};
