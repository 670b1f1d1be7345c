/*
 * Recomputes the z order of the layer's direct children from their identity, tag or height, so it
 * has to run again after they move.
 */
#include "Classes/play/DrawingOrder.h"

#include "Classes/characters/DebugOverlay.h"
#include "Classes/characters/SightLayer.h"
#include "Classes/items/Items.h"
#include "engine/scene/Node.h"

namespace drawing {

void keepDrawingOrder(ct::Node& layer, const ct::Node* room) {
    for (const auto& child : layer.children()) {
        int z;
        if (child.get() == room || child->tag() == SightLayer::kTag) {
            z = kRoomZ;  // the sight is added after the room, and so drawn over it
        } else if (child->tag() == DebugOverlay::kTag) {
            z = DebugOverlay::kZOrder;
        } else if (child->tag() == kDotsTag) {
            z = kDotsZ;
        } else if (child->tag() == Items::kFloorTag) {
            z = kFloorZ;
        } else {
            // Negating y puts lower things in front: y 100 gives -100, drawn over y 300 at -300.
            z = -int(child->position().y);
        }
        child->setLocalZOrder(z);
    }
}

}  // namespace drawing
