#pragma once
// The objects a level map can put on a cell, by the number the map stores in the cell's
// object field (0: nothing). The map reader files cells by these, the items are made from
// them, leveltool names them in its messages and the Tiled tileset "objects" has one tile
// per row (tile id = kind, its "meaning" property = the name).
#include <string_view>

namespace game {

enum ObjectKind : int {
    kCheese = 101,
    kBigCheese = 102,
    kDoor = 103,
    kGreenTube = 104,
    kBlueTube = 105,
    kRedTube = 106,
    kYellowTube = 107,
    kClock = 130,
    kPepper = 131,
    kHeart = 132,
    kCake = 133,
    kDog = 134,
    kHat = 135,
    kVase = 136,
    kPlant = 137,
    kSnapTrap = 138,
    kOil = 139,
    kHole = 140,
    kSpikesRising = 141,
    kSpikesSinking = 142,
    kArrowUp = 153,
    kArrowRight = 154,
    kArrowLeft = 155,
    kArrowDown = 156,
    kMouseStart = 200,
    kHeroCatStart = 201,
    kBlackCatStart = 202,
    kRobotKittenStart = 204,
};

struct ObjectKindInfo {
    ObjectKind kind;
    std::string_view name;  // for messages and the tileset
};

// Every kind the game gives a meaning, in rising order.
inline constexpr ObjectKindInfo kObjectKinds[] = {
    {kCheese, "cheese"},
    {kBigCheese, "big cheese"},
    {kDoor, "door"},
    {kGreenTube, "green tube"},
    {kBlueTube, "blue tube"},
    {kRedTube, "red tube"},
    {kYellowTube, "yellow tube"},
    {kClock, "clock"},
    {kPepper, "pepper"},
    {kHeart, "heart"},
    {kCake, "cake"},
    {kDog, "dog"},
    {kHat, "hat"},
    {kVase, "vase"},
    {kPlant, "plant"},
    {kSnapTrap, "snap trap"},
    {kOil, "oil"},
    {kHole, "hole"},
    {kSpikesRising, "rising spikes"},
    {kSpikesSinking, "sinking spikes"},
    {kArrowUp, "arrow launcher up"},
    {kArrowRight, "arrow launcher right"},
    {kArrowLeft, "arrow launcher left"},
    {kArrowDown, "arrow launcher down"},
    {kMouseStart, "mouse start"},
    {kHeroCatStart, "hero cat start"},
    {kBlackCatStart, "black cat start"},
    {kRobotKittenStart, "robot kitten start"},
};

// The row of a kind, or null when the game gives the number no meaning.
constexpr const ObjectKindInfo* findObjectKind(int kind) {
    for (const ObjectKindInfo& info : kObjectKinds) {
        if (info.kind == kind) return &info;
    }
    return nullptr;
}

constexpr bool isObjectKind(int kind) {
    return findObjectKind(kind) != nullptr;
}

// The kind's name, or "" for a number without meaning.
constexpr std::string_view objectKindName(int kind) {
    const ObjectKindInfo* info = findObjectKind(kind);
    return info ? info->name : std::string_view();
}

// Kinds that share a rule come in runs of numbers.
constexpr bool isTubeKind(int kind) {
    return kind >= kGreenTube && kind <= kYellowTube;
}
constexpr bool isPickupKind(int kind) {
    return kind >= kClock && kind <= kHat;
}
constexpr bool isArrowKind(int kind) {
    return kind >= kArrowUp && kind <= kArrowDown;
}

namespace detail {
constexpr bool risingAndNamed() {
    int previous = 0;
    for (const ObjectKindInfo& info : kObjectKinds) {
        if (info.kind <= previous || info.name.empty()) return false;
        previous = info.kind;
    }
    return true;
}
}  // namespace detail
static_assert(detail::risingAndNamed(), "object kinds: one named row per kind, in rising order");

}  // namespace game
