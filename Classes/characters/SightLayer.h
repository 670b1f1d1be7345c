#pragma once
// Every cat's sight drawn on the floor: the part of the room each cat would see the mouse in,
// shown as the room's own floor lit in the cat's mood (calm while it patrols, alarmed while it
// looks around, strong while it chases). A cat that sees nothing now (it has not turned yet,
// it rests or it is stunned) shows nothing, so a lit floor always means "seen here".
//
// How a level uses it, after the room, the cats and the mouse exist:
//   auto sight = SightLayer::create(map, roomSprite, {cats...});
//   gameLayer->addChild(sight, <the room's z-order>, SightLayer::kTag);  // just above the room
//   sight->setVisible(<the "Sight" setting>);
// The lit floor is one copy of the room picture made once here, with the mood of an alarmed
// or chasing cat laid over it as a translucent fill; each frame the layer brings the areas up
// to date (the line of sight only when a cat changes cell) and draws the lit parts that are
// on screen. Nothing is allocated per frame once it runs.
#include <memory>
#include <vector>

#include "Classes/characters/SightArea.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

class Cat;
class TiledMap;

class SightLayer : public ct::Node {
  public:
    static constexpr int kTag = -996;

    enum class Look { None, Calm, Alarmed, Chasing };
    // How a cat's area shows now.
    static Look lookOf(const Cat& cat);

    // `room` is the level's room sprite, placed in the same parent as the cats. Null when
    // the room has no picture to light.
    static ct::RefPtr<SightLayer> create(const TiledMap& map, ct::Sprite* room,
                                         const std::vector<const Cat*>& cats);

    // Brings every area up to date with its cat (draw does this itself, for the cats that
    // can see anything on screen; the others' areas are left empty until they can).
    void refresh();
    void refresh(const ct::Rect& shown);
    std::size_t catCount() const { return cats_.size(); }
    const SightArea& areaOf(std::size_t i) const { return *cats_[i].area; }
    Look shownLook(std::size_t i) const { return cats_[i].look; }

  protected:
    void draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity) override;

  private:
    SightLayer() = default;
    bool init(const TiledMap& map, ct::Sprite* room, const std::vector<const Cat*>& cats);

    struct Watcher {
        const Cat* cat;
        std::unique_ptr<SightArea> area;
        Look look = Look::None;
    };
    std::vector<Watcher> cats_;
    ct::RefPtr<ct::Sprite> room_;
    ct::RefPtr<ct::Texture> lit_;  // the room lit
    std::vector<ct::Rect> parts_;  // this frame's parts
};
