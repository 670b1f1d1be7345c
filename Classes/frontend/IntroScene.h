#pragma once
// The help slideshow: nine pages told by pictures that spin in one by one and pile up into a
// collage, with a speech balloon whose text changes at every tap. After the last page a tap,
// the close button (named helpClose for replays) or the back key returns to the main menu,
// which then leaves the music that is playing alone.
#include <array>
#include <string>
#include <string_view>

#include "Classes/frontend/FittedStage.h"
#include "Classes/play/ReplayTarget.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

class IntroScene : public ct::Layer, public ReplayTarget {
  public:
    static constexpr int kPages = 9;
    // Page pictures and text keys (picture 8 and text 0308 are not part of the slideshow).
    static constexpr const char* kPictures[kPages] = {"help0.png", "help1.png", "help2.png",
                                                      "help3.png", "help4.png", "help5.png",
                                                      "help6.png", "help7.png", "help9.png"};
    static constexpr const char* kTextKeys[kPages] = {"0300", "0301", "0302", "0303", "0304",
                                                      "0305", "0306", "0307", "0309"};

    static ct::RefPtr<ct::Scene> scene();
    static ct::RefPtr<IntroScene> create();
    bool init() override;
    // The window changed size: the composition is fitted to it again (see FittedStage).
    void visibleSizeChanged(ct::Size before, ct::Size now) override;

    // What a replay asks of the running scene: the visible button of a replay name (null
    // when none); there is no room to address here.
    ct::MenuItem* replayButton(std::string_view name) const override {
        return ct::MenuItem::findVisible(const_cast<IntroScene*>(this), name);
    }
    bool roomToScreen(ct::Vec2, ct::Vec2&) const override { return false; }
    float cellSize() const override { return 0; }

    bool onTouchBegan(const ct::Touch&) { return true; }
    void onTouchMoved(const ct::Touch&) {}
    // Next page; after the last, back to the menu.
    void onTouchEnded(const ct::Touch& touch);
    void onKeyReleased(ct::KeyCode key);
    void closeIntro();

    // Where page p waits off screen and where it lands, for a screen of width w and height h.
    static ct::Vec2 parkedPoint(int page, float w, float h);
    static ct::Vec2 landingPoint(int page, float w, float h);

    std::array<ct::RefPtr<ct::Label>, kPages> pageTexts;
    std::array<ct::RefPtr<ct::Sprite>, kPages> pagePictures;
    ct::RefPtr<ct::Sprite> textBalloon;
    ct::RefPtr<ct::Label> pageIndicator;  // "3 / 9": the page in front and how many there are
    int pageIndex = 0;

    // "p / n" for page p (0-based) of n.
    static std::string pageText(int page);

  protected:
    // Draws nothing itself (the screen is its children), so still frames can be kept composed.
    bool stillKey(std::uint64_t& key) const override {
        key = 0;
        return true;
    }

  private:
    IntroScene() = default;
    void bringIn(int page);
    void showPage(int page);

    ct::Size win_;  // the design size: everything is laid out on the stage in design units
    FittedStage stage_;
    bool leaving_ = false;
};
