/*
 * Builds a stage node between a window-wide fill and two optional bands, then places them from one
 * ScreenFit result. build comes first: until it has run, fit just stores the ScreenFit and
 * returns.
 */
#include "Classes/frontend/FittedStage.h"

namespace {
constexpr int kBandZ = 1000;  // above anything a screen adds
}

void FittedStage::build(ct::Node* owner, ct::Color4B fill, int stageZ, bool bands) {
    fill_ = ct::ColorLayer::create(fill);
    owner->addChild(fill_, stageZ - 1);
    stage_ = ct::Node::create();
    stage_->setContentSize({ScreenFit::kWidth, ScreenFit::kHeight});
    owner->addChild(stage_, stageZ);
    if (!bands) return;
    bandBelow_ = ct::ColorLayer::create(fill);
    bandAbove_ = ct::ColorLayer::create(fill);
    owner->addChild(bandBelow_, kBandZ);
    owner->addChild(bandAbove_, kBandZ);
}

void FittedStage::fit(ct::Size visible, float focusLeft, float focusWidth) {
    fit_ = ScreenFit::of(visible, focusLeft, focusWidth);
    if (!stage_) return;
    stage_->setScale(fit_.scale);
    stage_->setPosition(fit_.origin);
    fill_->setPosition(0, 0);
    fill_->setContentSize(visible);
    for (ct::ColorLayer* cover : covers_) {
        // Covers are children of the stage and so take design units; the fill belongs to the owner
        // and takes window units.
        cover->setPosition(fit_.visibleOrigin());
        cover->setContentSize(fit_.visibleSize());
    }
    if (!bandBelow_) return;
    // The bands: the strips of the window below and above the scaled design.
    const float below = fit_.origin.y;
    // Both bands get the lower gap's height: with 100 in an 800 high window they span 0 to 100 and
    // 700 to 800.
    bandBelow_->setContentSize({visible.width, below});
    bandBelow_->setPosition(0, 0);
    bandBelow_->setVisible(below > 0.5f);
    bandAbove_->setContentSize({visible.width, below});
    bandAbove_->setPosition(0, visible.height - below);
    bandAbove_->setVisible(below > 0.5f);
}
