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
    // The edge of a tile, in room units, that the game plays: rooms are laid in whole tiles
    // and baked into one picture, so a map's grid times its tile stays under the picture
    // limits too (checked on reading).
    static constexpr std::int32_t kMinTileSize = 16;
    static constexpr std::int32_t kMaxTileSize = 256;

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
    [[nodiscard]] bool loadFromBytes(std::span<const std::uint8_t> bytes,
                                     const std::string& fileNameForMessages);
    // Builds every cell's neighbour list in the fixed order the path search relies on.
    void prepareAstarNode();
    // The little-endian signed 32-bit integer at bytes[0..3].
    static std::int32_t convertCharInt(const std::uint8_t* bytes);

    // A cell of the grid by column and row, row 0 at the bottom.
    struct Cell {
        int column = 0;
        int row = 0;
        bool operator==(const Cell&) const = default;
    };
    // What cellIndex gives for a coordinate beyond any grid, or not a number: no grid holds it,
    // and a grid walk toward it does its sums without overflow.
    static constexpr int kFarOutside = -(1 << 26);

    // The one rule for the cell a scene point lies on; everything that turns a point into a
    // cell (strokes, sight, the floor under a character, items, tools) asks here, so they all
    // agree with the room as it is drawn. A point lies in the tile whose centre is nearest:
    // cell c spans [c * tileSize - tileSize / 2, c * tileSize + tileSize / 2) on each axis, so
    // the room's bottom-left tile reaches half a tile below and left of the origin.
    static int cellIndex(float v, int tileSize);
    int cellIndex(float v) const { return cellIndex(v, tileSize); }
    Cell cellOf(ct::Vec2 p) const { return {cellIndex(p.x), cellIndex(p.y)}; }
    // The cell as a point (column, row) in tile units, the form characters keep it in.
    ct::Vec2 tileOf(ct::Vec2 p) const;
    // The reference point of a cell, where its items and characters stand: its centre.
    ct::Vec2 centreOf(int column, int row) const;
    ct::Vec2 centreOf(Cell cell) const { return centreOf(cell.column, cell.row); }

    // Whether (column, row) lies on the grid.
    bool contains(int column, int row) const {
        return column >= 0 && row >= 0 && column < width && row < height;
    }
    bool contains(Cell cell) const { return contains(cell.column, cell.row); }
    // grid[column][row] with int indices; (column, row) must lie on the grid.
    AstarNode* cellAt(int column, int row) const {
        return grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    }
    // The node of (column, row), or null off the grid (or where a hand-built grid has none).
    AstarNode* nodeAt(int column, int row) const;
    AstarNode* nodeAt(Cell cell) const { return nodeAt(cell.column, cell.row); }
    // Whether nothing may walk onto or see through (column, row): a cell of kind 1. A cell off
    // the grid counts as blocked too: there is no floor there. A caller that lets the outside
    // count as open says so with contains().
    bool blocked(int column, int row) const;
    bool blocked(Cell cell) const { return blocked(cell.column, cell.row); }

  private:
    void reset();
    void build(const std::uint8_t* data);
    void fileByObject(AstarNode* node);
    Waypoint* waypointAt(std::int32_t column, std::int32_t fileRow);

    std::vector<std::unique_ptr<AstarNode>> ownedNodes_;
    std::vector<std::unique_ptr<Waypoint>> ownedWaypoints_;
    std::vector<Waypoint*> waypointOfCell_;  // while building: the waypoint at each cell, by column
};
