/*
 * Turns a finished LevelSource into the bytes of the map file and the text of the room file. The
 * two writers are independent: each walks the level in its stored order, opens no file and reports
 * no error. After its leading bytes the map is a run of 32-bit integers, broken only by
 * fixed-length route names, so the order of the put calls is the file format. Both grids must
 * already hold width times height entries, because they are indexed without a check.
 */
#include "LevelWriter.h"

#include <algorithm>
#include <sstream>

#include <pugixml.hpp>

namespace {

// Shifting the unsigned value puts the lowest byte first on any host: 300 becomes 2C 01 00 00, and
// -1 becomes four FF bytes.
void put(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
}

void putCell(std::vector<std::uint8_t>& out, const RoutePoint& point) {
    put(out, point.column);
    put(out, point.fileRow);
}

}  // namespace

std::vector<std::uint8_t> writeMapFile(const LevelSource& level) {
    // The 8 leading bytes are not read by the game; they mark who wrote the file.
    std::vector<std::uint8_t> out(kMapFileMagic, kMapFileMagic + 8);
    put(out, level.width);
    put(out, level.height);
    put(out, level.tileSize);
    // The loops below must write exactly this many records; a 20 x 10 map announces 200.
    put(out, level.width * level.height);
    for (std::int32_t fileRow = 0; fileRow < level.height; ++fileRow) {
        for (std::int32_t column = 0; column < level.width; ++column) {
            const std::size_t index = std::size_t(fileRow) * level.width + column;
            // A record is seven integers, 28 bytes: position, cell kind, three zeros, object kind.
            put(out, column);
            put(out, fileRow);
            put(out, level.cellKinds[index]);
            put(out, 0);
            put(out, 0);
            put(out, 0);
            put(out, level.objectKinds[index]);
        }
    }
    put(out, static_cast<std::int32_t>(level.routes.size()));
    for (const Route& route : level.routes) {
        // Cutting to 255 bytes before padding to 256 keeps at least one zero byte after the name,
        // however long it was.
        std::string name = route.name.substr(0, 255);
        name.resize(256, '\0');
        out.insert(out.end(), name.begin(), name.end());
        const std::size_t count = route.points.size();
        put(out, static_cast<std::int32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            // Each point lists both its neighbours on the line; the reader keeps links once.
            std::vector<RoutePoint> links;
            // Neighbours are compared by cell, not by index. In a route A, B, A the middle point
            // has A on both sides and gets one link, not two.
            auto link = [&](std::size_t j) {
                const RoutePoint& other = route.points[j];
                if (j != i && std::find(links.begin(), links.end(), other) == links.end())
                    links.push_back(other);
            };
            // Closing needs three points or more, since two are already neighbours. In a closed
            // route of four, point 0 links to 3 and 1, and point 3 links to 2 and 0.
            if (i > 0)
                link(i - 1);
            else if (route.closed && count > 2)
                link(count - 1);
            if (i + 1 < count)
                link(i + 1);
            else if (route.closed && count > 2)
                link(0);
            putCell(out, route.points[i]);
            put(out, static_cast<std::int32_t>(links.size()));
            for (const RoutePoint& other : links) putCell(out, other);
        }
    }
    return out;
}

std::string writeRoomFile(const LevelSource& level) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("root");
    root.append_attribute("width") = level.width * level.tileSize;
    root.append_attribute("height") = level.height * level.tileSize;
    pugi::xml_node layers = root.append_child("layers");
    for (const RoomLayer& roomLayer : level.roomLayers) {
        pugi::xml_node layer = layers.append_child("layer");
        layer.append_attribute("name") = roomLayer.name.c_str();
        for (const RoomSprite& sprite : roomLayer.sprites) {
            pugi::xml_node node = layer.append_child("sprite");
            node.append_attribute("x") = sprite.x;
            node.append_attribute("y") = sprite.y;
            // The casts make pugixml write 0 or 1; a bool would come out as "false" or "true".
            node.append_attribute("flipX") = int(sprite.flipX);
            node.append_attribute("flipY") = int(sprite.flipY);
            node.append_attribute("rot90") = int(sprite.rot90);
            node.append_attribute("rot180") = int(sprite.rot180);
            node.append_attribute("rot270") = int(sprite.rot270);
            node.append_attribute("atlas") = sprite.atlas.c_str();
            node.append_attribute("sprite") = sprite.sprite.c_str();
        }
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}
