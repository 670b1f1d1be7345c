#pragma once
// A level's logical map, read from its ".kqproj" file: the grid of cells, the lists of
// objects by kind and the waypoint graph. Built once per level and not changed after.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Classes/level/AstarNode.h"
#include "Classes/level/Waypoint.h"

class TiledMap {
  public:
    std::int32_t tileSize = 0;
    std::vector<std::vector<AstarNode*>> grid;  // grid[column][row], row 0 at the bottom
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Cells by object kind (Classes/level/ObjectKinds.h), in file order.
    std::vector<AstarNode*> cheeses;         // kCheese
    std::vector<AstarNode*> bigCheeses;      // kBigCheese
    AstarNode* door = nullptr;               // kDoor (the last one in the file)
    std::vector<AstarNode*> greenTubes;      // kGreenTube
    std::vector<AstarNode*> blueTubes;       // kBlueTube
    std::vector<AstarNode*> yellowTubes;     // kYellowTube
    std::vector<AstarNode*> redTubes;        // kRedTube
    std::vector<AstarNode*> pickups;         // kClock to kHat
    std::vector<AstarNode*> hidingPlaces;    // kVase, kPlant
    std::vector<AstarNode*> traps;           // kSnapTrap, kHole, both spikes, the arrow launchers
    std::vector<AstarNode*> oilSpills;       // kOil
    std::vector<AstarNode*> blackCatStarts;  // kBlackCatStart
    std::vector<AstarNode*> robotCatStarts;  // kRobotKittenStart
    AstarNode* heroCatStart = nullptr;       // kHeroCatStart
    AstarNode* mouseStart = nullptr;         // kMouseStart
    std::vector<Waypoint*> waypoints;        // in creation order

    // Fills this (fresh) map from name + ".kqproj" through the engine's file look-up.
    // Returns false, with one log line naming file, offset and fault, when the file is
    // missing or not a valid map; the map is then left empty.
    bool createExampleMap(const std::string& name);
    // The same from the bytes of a map file; fileNameForMessages names it in the log line.
    // Every invariant is checked before anything is built.
    bool loadFromBytes(std::span<const std::uint8_t> bytes, const std::string& fileNameForMessages);
    // Builds every cell's neighbour list in the fixed order the path search relies on.
    void prepareAstarNode();
    // The little-endian signed 32-bit integer at bytes[0..3].
    static std::int32_t convertCharInt(const std::uint8_t* bytes);

    // Whether (column, row) lies on the grid.
    bool contains(int column, int row) const {
        return column >= 0 && row >= 0 && column < width && row < height;
    }
    // grid[column][row] with int indices; (column, row) must lie on the grid.
    AstarNode* cellAt(int column, int row) const {
        return grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    }

  private:
    void reset();
    void build(const std::uint8_t* data);
    void fileByObject(AstarNode* node);
    Waypoint* waypointAt(std::int32_t column, std::int32_t fileRow);

    std::vector<std::unique_ptr<AstarNode>> ownedNodes_;
    std::vector<std::unique_ptr<Waypoint>> ownedWaypoints_;
    std::vector<Waypoint*> waypointOfCell_;  // while building: the waypoint at each cell, by column
};
