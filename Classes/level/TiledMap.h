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
    std::vector<AstarNode*> cheeses;         // 101
    std::vector<AstarNode*> bigCheeses;      // 102
    AstarNode* door = nullptr;               // 103
    std::vector<AstarNode*> greenTubes;      // 104
    std::vector<AstarNode*> blueTubes;       // 105
    std::vector<AstarNode*> yellowTubes;     // 107
    std::vector<AstarNode*> redTubes;        // 106
    std::vector<AstarNode*> pickups;         // 130-135
    std::vector<AstarNode*> hidingPlaces;    // 136, 137
    std::vector<AstarNode*> traps;           // 138, 140-142, 153-156
    std::vector<AstarNode*> oilSpills;       // 139
    std::vector<AstarNode*> blackCatStarts;  // 202
    std::vector<AstarNode*> robotCatStarts;  // 204
    AstarNode* heroCatStart = nullptr;       // 201
    AstarNode* mouseStart = nullptr;         // 200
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

  private:
    void reset();
    void build(const std::uint8_t* data);
    void fileByObject(AstarNode* node);
    Waypoint* waypointAt(std::int32_t column, std::int32_t fileRow);

    std::vector<std::unique_ptr<AstarNode>> ownedNodes_;
    std::vector<std::unique_ptr<Waypoint>> ownedWaypoints_;
    std::vector<Waypoint*> waypointOfCell_;  // while building: the waypoint at each cell, by column
};
