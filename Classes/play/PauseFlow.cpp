#include "Classes/play/PauseFlow.h"

#include "Classes/hud/Gui.h"
#include "engine/core/Log.h"

bool PauseFlow::step(Gui& gui) {
    if (paused_) {
        if (gui.paused) return true;
        paused_ = false;
        hold_(false);
        return false;
    }
    if (!gui.paused) return false;
    paused_ = true;
    hold_(true);
    return true;
}

void PauseFlow::onBackKey(Gui& gui) {
    ct::Menu* pauseButton = gui.pauseButtonMenu.get();
    if (!pauseButton->isEnabled()) ct::traceLine("VELL not enable ");
    if (pauseButton->isEnabled() && pauseButton->isVisible()) {
        ct::traceLine("VELL pause ");
        gui.Pause();
    } else if (gui.pauseMenu->isEnabled() && gui.pauseMenu->isVisible() && !gui.exitMenu->isEnabled()) {
        // The exit balloon is parked above the screen rather than hidden: the question is
        // open while its buttons are enabled.
        ct::traceLine("VELL resume ");
        gui.ResumeGame();
    }
}

bool PauseFlow::buttonReady(const Gui& gui) {
    const ct::Menu* menu = gui.pauseButtonMenu.get();
    return menu && menu->isEnabled() && menu->isVisible();
}

void PauseFlow::fromBackground(Gui& gui) {
    if (showing_) {
        pauseWanted_ = true;
        return;
    }
    gui.Pause();
}

void PauseFlow::beginShow(Gui& gui) {
    showing_ = true;
    if (gui.pauseButtonMenu) gui.pauseButtonMenu->setEnabled(false);
}

void PauseFlow::resumeAfterShow(Gui& gui) {
    showing_ = false;
    if (pauseWanted_) {
        // The characters stay held; the pause overlay comes up as if the button was pressed.
        pauseWanted_ = false;
        gui.Pause();
        return;
    }
    gui.ResumeGame();
    paused_ = false;
    hold_(false);
}

void PauseFlow::endOfLevel(Gui& gui) {
    if (gui.pauseButtonMenu) gui.pauseButtonMenu->setEnabled(false);
    if (gui.pauseMenu) gui.pauseMenu->setEnabled(false);
}
