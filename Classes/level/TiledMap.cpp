/*
 * Turns the bytes of a level map into a grid of cells, lists of the cells that hold certain
 * objects, and a graph of waypoints. Loading takes two passes over the same layout: a checker
 * returns the first fault with its offset, and only when there is none does the builder read the
 * bytes again, without bounds tests. Both passes share the size constants and convertCharInt, so a
 * change of layout must be made in both. The map owns its cells and waypoints, which refer to each
 * other by raw pointers. The file numbers rows in the opposite direction to the map, so building
 * flips them.
 */
#include "Classes/level/TiledMap.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "Classes/level/ObjectKinds.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/PictureHeader.h"

namespace {

// Sizes of the map file's parts, in bytes.
constexpr std::int64_t kHeaderSize = 24;
// Of a record's 28 bytes the column is read at 0, the row at 4, the kind at 8 and the object type
// at 24; the bytes from 12 to 23 are skipped.
constexpr std::int64_t kCellRecordSize = 28;
// Both passes step over the name unread; the route's point count follows it.
constexpr std::int64_t kRouteNameSize = 256;
// Column, row and link count, four bytes each.
constexpr std::int64_t kPointHeaderSize = 12;
// A link names its target by column and row, not by the number of a point.
constexpr std::int64_t kLinkSize = 8;

// Largest grid side, grid area and tile edge a level may have, and the most routes, points
// and links: real levels stay far below (about 20 x 13 cells, a few routes of a few dozen
// points with two or three links each); anything above is a corrupt count.
constexpr std::int32_t kMaxSide = 1024;
// Tighter than two full sides: 1024 x 256 cells just fit, 1024 x 1024 are refused.
constexpr std::int64_t kMaxCells = 1 << 18;
constexpr std::int32_t kMaxRoutes = 4096;
constexpr std::int32_t kMaxPointsPerRoute = 1 << 18;  // as many as the largest grid has cells
constexpr std::int32_t kMaxLinksPerPoint = 256;

// The offset counts from the start of the file. For a file that ends early it is where the
// incomplete part begins, or the file's size when even the header is cut short.
struct Fault {
    std::int64_t offset = 0;
    std::string what;
};

// Walks the file once and reports the first broken invariant: every count announced is
// backed by bytes, nothing is negative or absurd, every coordinate lies on the grid and
// every cell is described exactly once. Building may then read without checks.
class MapFileChecker {
  public:
    // Only a view is kept, so the bytes must outlive the checker. A Fault owns its text and may be
    // kept longer.
    explicit MapFileChecker(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The order matters: checkHeader stores the width, height and cell count that the two later
    // checks use as limits and to find where the routes begin.
    std::optional<Fault> findFault() {
        if (auto fault = checkHeader()) return fault;
        if (auto fault = checkCells()) return fault;
        return checkRoutes();
    }

  private:
    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }
    // Makes no bounds test: the caller must first have compared offset + 4 with size().
    std::int32_t intAt(std::int64_t offset) const { return TiledMap::convertCharInt(bytes_.data() + offset); }

    Fault endsEarly(std::int64_t offset, const std::string& what) const {
        return {offset, "file ends before " + what + " (file is " + std::to_string(size()) + " bytes)"};
    }

    static std::string range(std::int32_t last) { return "0.." + std::to_string(last); }

    // Both limits are inclusive.
    std::optional<Fault> checkSide(std::int64_t offset, const char* name, std::int32_t value,
                                   std::int32_t max, std::int32_t min = 1) {
        if (value < min || value > max) {
            return Fault{offset, std::string(name) + " " + std::to_string(value) + " is not in " +
                                     std::to_string(min) + ".." + std::to_string(max)};
        }
        return std::nullopt;
    }

    std::optional<Fault> checkHeader() {
        if (size() < kHeaderSize) return endsEarly(size(), "the 24-byte header");
        width_ = intAt(8);
        height_ = intAt(12);
        if (auto fault = checkSide(8, "width", width_, kMaxSide)) return fault;
        if (auto fault = checkSide(12, "height", height_, kMaxSide)) return fault;
        const std::int32_t tile = intAt(16);
        if (auto fault = checkSide(16, "tile size", tile, TiledMap::kMaxTileSize, TiledMap::kMinTileSize))
            return fault;
        // The room is baked into one picture of the grid's size: refused here, before it
        // costs gigabytes, when that picture would be over the limits.
        const std::int64_t roomWidth = std::int64_t(width_) * tile;
        const std::int64_t roomHeight = std::int64_t(height_) * tile;
        // The sides are tested first, so the byte count, at four bytes a pixel, is worked out only
        // for sides within the limit.
        if (roomWidth > ct::kMaxPictureSide || roomHeight > ct::kMaxPictureSide ||
            std::uint64_t(roomWidth * roomHeight * 4) > ct::kMaxPictureBytes) {
            return Fault{8, "grid " + std::to_string(width_) + " x " + std::to_string(height_) +
                                " of tiles of " + std::to_string(tile) + " makes a room of " +
                                std::to_string(roomWidth) + " x " + std::to_string(roomHeight) +
                                " pixels, over the limit of " + std::to_string(ct::kMaxPictureSide) +
                                " a side and " + std::to_string(ct::kMaxPictureBytes >> 20) + " MiB"};
        }
        cellCount_ = intAt(20);
        const std::int64_t gridCells = std::int64_t(width_) * height_;
        if (cellCount_ < 0) return Fault{20, "cell count " + std::to_string(cellCount_) + " is negative"};
        if (gridCells > kMaxCells) {
            return Fault{8, "grid " + std::to_string(width_) + " x " + std::to_string(height_) + " has " +
                                std::to_string(gridCells) + " cells, more than " + std::to_string(kMaxCells)};
        }
        // This equality is half of the proof that the records cover the grid; the search for
        // repeated cells in checkCells is the other half.
        if (cellCount_ != gridCells) {
            return Fault{20, "cell count " + std::to_string(cellCount_) + " does not match the " +
                                 std::to_string(width_) + " x " + std::to_string(height_) + " grid (" +
                                 std::to_string(gridCells) + " cells)"};
        }
        return std::nullopt;
    }

    std::optional<Fault> checkCells() {
        // Holds the number of the record that described each cell, or -1. The header check has
        // bounded cellCount_ by kMaxCells, so a corrupt count cannot ask for a huge table here.
        std::vector<std::int32_t> describedBy(static_cast<std::size_t>(cellCount_), -1);
        for (std::int32_t k = 0; k < cellCount_; ++k) {
            // Worked out in 64 bits; record 2, for example, starts at 24 + 2 * 28 = 80.
            const std::int64_t at = kHeaderSize + kCellRecordSize * k;
            if (at + kCellRecordSize > size())
                return endsEarly(at, "the end of cell record " + std::to_string(k));
            const std::int32_t column = intAt(at);
            const std::int32_t fileRow = intAt(at + 4);
            const std::string record = "cell record " + std::to_string(k) + ": ";
            if (column < 0 || column >= width_) {
                return Fault{at,
                             record + "column " + std::to_string(column) + " outside " + range(width_ - 1)};
            }
            if (fileRow < 0 || fileRow >= height_) {
                return Fault{at + 4,
                             record + "row " + std::to_string(fileRow) + " outside " + range(height_ - 1)};
            }
            // Cells are numbered column by column: in a grid 13 high, column 2 and row 5 give 2 *
            // 13 + 5 = 31. The range tests above must come first, or the index could leave the
            // table. It is a reference, so that the assignment below marks the cell as taken.
            std::int32_t& first =
                describedBy[static_cast<std::size_t>(std::int64_t(column) * height_ + fileRow)];
            if (first >= 0) {
                return Fault{at, record + "cell (" + std::to_string(column) + ", " + std::to_string(fileRow) +
                                     ") is already described by record " + std::to_string(first)};
            }
            first = k;
        }
        // With as many records as cells and none repeated, every cell is described.
        return std::nullopt;
    }

    // Checks the column and row that points and links both begin with. The caller must already
    // know that the eight bytes from `at` are in the file.
    std::optional<Fault> checkOnGrid(std::int64_t at, const std::string& what) const {
        const std::int32_t column = intAt(at);
        const std::int32_t fileRow = intAt(at + 4);
        if (column < 0 || column >= width_) {
            return Fault{at, what + ": column " + std::to_string(column) + " outside " + range(width_ - 1)};
        }
        if (fileRow < 0 || fileRow >= height_) {
            return Fault{at + 4,
                         what + ": row " + std::to_string(fileRow) + " outside " + range(height_ - 1)};
        }
        return std::nullopt;
    }

    // Walks the routes with one running offset, as each part's length depends on the counts before
    // it. Every count is tested before it is used to move on. Bytes after the last route are not
    // looked at.
    std::optional<Fault> checkRoutes() {
        std::int64_t at = kHeaderSize + kCellRecordSize * cellCount_;
        if (at + 4 > size()) return endsEarly(at, "the route count");
        const std::int32_t routeCount = intAt(at);
        if (routeCount < 0) return Fault{at, "route count " + std::to_string(routeCount) + " is negative"};
        if (routeCount > kMaxRoutes) {
            return Fault{at, "route count " + std::to_string(routeCount) + " is more than " +
                                 std::to_string(kMaxRoutes)};
        }
        at += 4;
        for (std::int32_t r = 0; r < routeCount; ++r) {
            const std::string route = "route " + std::to_string(r);
            // Tests the name and the count after it together, so the count can be read once the
            // name is skipped.
            if (at + kRouteNameSize + 4 > size()) return endsEarly(at, "the point count of " + route);
            at += kRouteNameSize;
            const std::int32_t pointCount = intAt(at);
            if (pointCount < 0)
                return Fault{at, route + ": point count " + std::to_string(pointCount) + " is negative"};
            if (pointCount > kMaxPointsPerRoute) {
                return Fault{at, route + ": point count " + std::to_string(pointCount) + " is more than " +
                                     std::to_string(kMaxPointsPerRoute)};
            }
            at += 4;
            for (std::int32_t p = 0; p < pointCount; ++p) {
                const std::string point = route + " point " + std::to_string(p);
                if (at + kPointHeaderSize > size()) return endsEarly(at, "the end of " + point);
                if (auto fault = checkOnGrid(at, point)) return fault;
                const std::int32_t linkCount = intAt(at + 8);
                if (linkCount < 0) {
                    return Fault{at + 8,
                                 point + ": link count " + std::to_string(linkCount) + " is negative"};
                }
                if (linkCount > kMaxLinksPerPoint) {
                    return Fault{at + 8, point + ": link count " + std::to_string(linkCount) +
                                             " is more than " + std::to_string(kMaxLinksPerPoint)};
                }
                at += kPointHeaderSize;
                // Tests the whole block of links at once, so the loop below needs no size test for
                // each link.
                if (at + kLinkSize * linkCount > size()) {
                    return endsEarly(at, "the " + std::to_string(linkCount) + " links of " + point);
                }
                // The offset moves with the loop and ends on the next point or route; with no
                // links it already stands there.
                for (std::int32_t l = 0; l < linkCount; ++l, at += kLinkSize) {
                    if (auto fault = checkOnGrid(at, point + " link " + std::to_string(l))) return fault;
                }
            }
        }
        return std::nullopt;
    }

    std::span<const std::uint8_t> bytes_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t cellCount_ = 0;
};

}  // namespace

// On failure the map is left empty, not as it was before the call.
bool TiledMap::createExampleMap(const std::string& name) {
    const std::string fileName = name + ".kqproj";
    const ct::FileRead read = ct::FileUtils::instance().load(fileName, ct::FileKind::Map);
    if (!read) {
        // loadFromBytes, which otherwise does the reset, is not reached on this path; without this
        // line the previous level would remain.
        reset();
        ct::logf("VELL TiledMap: %s: cannot read the file: %s", fileName.c_str(), read.error.c_str());
        ct::noteMissingAsset("map", fileName, read.error);
        return false;
    }
    // The exact fault and its byte are logged by loadFromBytes, so only the general reason is
    // noted here.
    if (!loadFromBytes(read.bytes, fileName)) {
        ct::noteMissingAsset("map", fileName, "not a valid level map");
        return false;
    }
    return true;
}

// Cells and waypoints of the map held before are destroyed whether or not the new bytes are valid,
// so pointers to them must not be kept across this call.
bool TiledMap::loadFromBytes(std::span<const std::uint8_t> bytes, const std::string& fileNameForMessages) {
    reset();
    if (const auto fault = MapFileChecker(bytes).findFault()) {
        ct::logf("VELL TiledMap: %s: byte %lld: %s", fileNameForMessages.c_str(),
                 static_cast<long long>(fault->offset), fault->what.c_str());
        return false;
    }
    // Only the pointer is passed on, without a length: every offset that build reads has been
    // checked by then.
    build(bytes.data());
    return true;
}

// Replacing the whole object puts each member back to its initial value, so a member added later
// needs no line here.
void TiledMap::reset() {
    *this = TiledMap();
}

// Must be given only bytes in which MapFileChecker found no fault. The sizes are read first
// because the row flip, the grid and the waypoint positions depend on them.
void TiledMap::build(const std::uint8_t* data) {
    width = convertCharInt(data + 8);
    height = convertCharInt(data + 12);
    // The slots start out null and are all filled by the loop below, since the checker found each
    // cell described exactly once.
    grid.assign(static_cast<std::size_t>(width),
                std::vector<AstarNode*>(static_cast<std::size_t>(height), nullptr));
    tileSize = convertCharInt(data + 16);
    const std::int32_t cellCount = convertCharInt(data + 20);

    ownedNodes_.reserve(static_cast<std::size_t>(cellCount));
    for (std::int32_t k = 0; k < cellCount; ++k) {
        const std::uint8_t* record = data + kHeaderSize + kCellRecordSize * k;
        auto owned = std::make_unique<AstarNode>();
        AstarNode* node = owned.get();
        ownedNodes_.push_back(std::move(owned));
        const std::int32_t column = convertCharInt(record);
        // With a height of 13, file row 0 becomes row 12 and file row 12 becomes row 0.
        const std::int32_t row = height - 1 - convertCharInt(record + 4);
        node->kind = convertCharInt(record + 8);
        node->objectType = convertCharInt(record + 24);
        node->tile = ct::Vec2(static_cast<float>(column), static_cast<float>(row));
        // Needs objectType, so it comes after the fields are read. The object lists therefore keep
        // the file's record order.
        fileByObject(node);
        grid[std::size_t(column)][std::size_t(row)] = node;
    }

    // Has to wait until the last record is placed: it dereferences the cells around each cell, and
    // records may come in any order.
    prepareAstarNode();

    waypoints.clear();
    // Each cell's waypoint, and every link once: linear in the file's size, however many
    // records name the same point or the same link.
    waypointOfCell_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), nullptr);
    // Holds one key for each linked pair of waypoints, whichever end named the other.
    std::unordered_set<std::uint64_t> linked;
    const std::uint8_t* at = data + kHeaderSize + kCellRecordSize * cellCount;
    const std::int32_t routeCount = convertCharInt(at);
    at += 4;
    for (std::int32_t r = 0; r < routeCount; ++r) {
        at += kRouteNameSize;
        const std::int32_t pointCount = convertCharInt(at);
        at += 4;
        for (std::int32_t p = 0; p < pointCount; ++p) {
            // A cell named by several routes gives the same waypoint each time, so routes that
            // meet in a cell are joined there.
            Waypoint* point = waypointAt(convertCharInt(at), convertCharInt(at + 4));
            const std::int32_t linkCount = convertCharInt(at + 8);
            at += kPointHeaderSize;
            for (std::int32_t l = 0; l < linkCount; ++l, at += kLinkSize) {
                // The target may be a cell that no point has named yet, or never will; its
                // waypoint is then made here.
                Waypoint* link = waypointAt(convertCharInt(at), convertCharInt(at + 4));
                // Ordering the ids makes the key the same both ways: 3 to 7 and 7 to 3 both give 3
                // in the upper half and 7 in the lower, so the second is skipped.
                const auto low = static_cast<std::uint64_t>(std::min(point->id, link->id));
                const auto high = static_cast<std::uint64_t>(std::max(point->id, link->id));
                if (!linked.insert(low << 32 | high).second) continue;
                point->links.push_back(link);
                // Links run both ways even when the file names only one direction. A point linked
                // to itself gets a single entry.
                if (link != point) link->links.push_back(point);
            }
        }
    }
}

// Files a cell under its object type, in at most one list or single slot. A cell whose type
// matches nothing here is still reached through the grid.
void TiledMap::fileByObject(AstarNode* node) {
    using namespace game;
    const int kind = node->objectType;
    switch (kind) {
        case kCheese:
            cheeses.push_back(node);
            break;
        case kBigCheese:
            bigCheeses.push_back(node);
            break;
        case kDoor:
            // There is one slot, so if several cells hold a door the last one in the file wins;
            // the same goes for the mouse and hero cat starts.
            door = node;
            break;
        case kGreenTube:
            greenTubes.push_back(node);
            break;
        case kBlueTube:
            blueTubes.push_back(node);
            break;
        case kRedTube:
            redTubes.push_back(node);
            break;
        case kYellowTube:
            yellowTubes.push_back(node);
            break;
        case kVase:
        case kPlant:
            hidingPlaces.push_back(node);
            break;
        case kSnapTrap:
        case kHole:
        case kSpikesRising:
        case kSpikesSinking:
        case kArrowUp:
        case kArrowRight:
        case kArrowLeft:
        case kArrowDown:
            // These types share one list; the node's objectType still tells them apart.
            traps.push_back(node);
            break;
        case kOil:
            oilSpills.push_back(node);
            break;
        case kMouseStart:
            mouseStart = node;
            break;
        case kHeroCatStart:
            heroCatStart = node;
            break;
        case kBlackCatStart:
            blackCatStarts.push_back(node);
            break;
        case kRobotKittenStart:
            robotCatStarts.push_back(node);
            break;
        default:
            // Only types without a case above are asked about, so a type given its own case no
            // longer counts as a pickup.
            if (isPickupKind(kind)) pickups.push_back(node);
            break;
    }
}

// Returns the cell's waypoint, making it on first use. It takes the row as the file numbers it,
// not the flipped row used by grid, and needs waypointOfCell_ sized and the coordinates checked
// beforehand.
Waypoint* TiledMap::waypointAt(std::int32_t column, std::int32_t fileRow) {
    Waypoint*& slot = waypointOfCell_[static_cast<std::size_t>(column) * static_cast<std::size_t>(height) +
                                      static_cast<std::size_t>(fileRow)];
    if (slot) return slot;
    // The row is flipped as for cells: with a height of 13 and tiles of 40, column 2 and file row
    // 12 give (80, 0), the centre of that tile.
    const ct::Vec2 position(static_cast<float>(column * tileSize),
                            static_cast<float>((height - 1 - fileRow) * tileSize));
    auto owned = std::make_unique<Waypoint>();
    Waypoint* waypoint = owned.get();
    ownedWaypoints_.push_back(std::move(owned));
    // Taken before the waypoint is added, so the id equals its index in waypoints; the link keys
    // in build rely on ids being unique.
    waypoint->id = static_cast<int>(waypoints.size());
    waypoint->position = position;
    waypoints.push_back(waypoint);
    slot = waypoint;
    return waypoint;
}

// Links each cell with up to eight cells around it, diagonals included. The kind is not looked at,
// so blocked cells are listed too. In a larger grid the corner (0, 0) gets (1, 0), (1, 1) and (0,
// 1), in that order.
void TiledMap::prepareAstarNode() {
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            auto& neighbours = cellAt(x, y)->neighbours;
            if (x > 0) {
                neighbours.push_back(cellAt(x - 1, y));
                if (y > 0) neighbours.push_back(cellAt(x - 1, y - 1));
                if (y < height - 1) neighbours.push_back(cellAt(x - 1, y + 1));
            }
            if (x < width - 1) {
                neighbours.push_back(cellAt(x + 1, y));
                if (y > 0) neighbours.push_back(cellAt(x + 1, y - 1));
                if (y < height - 1) neighbours.push_back(cellAt(x + 1, y + 1));
            }
            if (y > 0) neighbours.push_back(cellAt(x, y - 1));
            if (y < height - 1) neighbours.push_back(cellAt(x, y + 1));
        }
    }
}

// Reads four bytes, lowest first, whatever the machine's own byte order or the pointer's
// alignment. Each byte is widened to unsigned before the shift, as a top byte of 128 or more would
// not fit a signed int. The bytes 1, 2, 0, 0 give 513, and four bytes of 255 give -1.
std::int32_t TiledMap::convertCharInt(const std::uint8_t* bytes) {
    const std::uint32_t value = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                                (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

// With tiles of 40, values from -20 up to but not including 20 give 0, 20 gives 1 and -21 gives
// -1. The range test is written in the negative so that a NaN, which fails every comparison, also
// ends as kFarOutside.
int TiledMap::cellIndex(float v, int tileSize) {
    if (tileSize <= 0) return kFarOutside;
    // A tile is drawn half a tile either side of its centre c * tileSize; its lower borders
    // belong to it, its upper ones to the next tile.
    const double c = std::floor(static_cast<double>(v) / tileSize + 0.5);
    // Far beyond any grid the number would not fit an int.
    if (!(std::fabs(c) < 1.0e7)) return kFarOutside;
    return static_cast<int>(c);
}

ct::Vec2 TiledMap::tileOf(ct::Vec2 p) const {
    const Cell cell = cellOf(p);
    return {static_cast<float>(cell.column), static_cast<float>(cell.row)};
}

// No half tile is added, because a tile's centre lies on a multiple of the tile size: column 2
// with tiles of 40 gives 80, which cellIndex turns back into 2.
ct::Vec2 TiledMap::centreOf(int column, int row) const {
    return {static_cast<float>(column) * static_cast<float>(tileSize),
            static_cast<float>(row) * static_cast<float>(tileSize)};
}

// Gives null for a cell outside the map. The grid's own sizes are tested as well, so the lookup
// stays inside the vectors even if they are smaller than what contains() accepts.
AstarNode* TiledMap::nodeAt(int column, int row) const {
    if (!contains(column, row) || static_cast<std::size_t>(column) >= grid.size()) return nullptr;
    const auto& cells = grid[static_cast<std::size_t>(column)];
    if (static_cast<std::size_t>(row) >= cells.size()) return nullptr;
    return cells[static_cast<std::size_t>(row)];
}

// A place without a cell counts as blocked, so a caller stepping over the edge needs no border
// test. Of the cells themselves only kind 1 blocks.
bool TiledMap::blocked(int column, int row) const {
    const AstarNode* node = nodeAt(column, row);
    return !node || node->kind == 1;
}
