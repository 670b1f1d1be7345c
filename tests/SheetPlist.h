/*
 * Loads a plist, finds its two top-level dicts by key name, then turns each frame's strings into
 * integers through two small sscanf helpers. A plist dict is a flat run of keys and values, so
 * each lookup takes a key and then its next sibling. The first failure ends the read with an empty
 * optional and a message that starts with the path.
 */
#pragma once
// Test-side reader of the sheet plists written by the sheet packer: the frames dict and the
// metadata, read with pugixml and parsed from the "{{x,y},{w,h}}" strings directly, so the
// tests do not depend on the engine's own loader.
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace sheettest {

struct PlistFrame {
    int x = 0, y = 0, w = 0, h = 0;  // frame
    int offsetX = 0, offsetY = 0;
    // w and h stay as they were before turning: a rotated 40 by 20 frame covers 20 by 40 pixels of
    // the sheet.
    bool rotated = false;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // sourceColorRect
    int sourceWidth = 0, sourceHeight = 0;
};

struct PlistSheet {
    std::map<std::string, PlistFrame> frames;
    int width = 0, height = 0;
    std::string textureFileName;
};

inline bool parseRect(const std::string& s, int& x, int& y, int& w, int& h) {
    char tail = 0;
    // The count of 5 needs four numbers and the brace after h: "{{2,3},{40,50}}" gives 5, while
    // "{{2,3},{40,50" stops at 4.
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}%c", &x, &y, &w, &h, &tail) == 5 && tail == '}';
}

inline bool parsePair(const std::string& s, int& a, int& b) {
    char tail = 0;
    return std::sscanf(s.c_str(), "{%d,%d%c", &a, &b, &tail) == 3 && tail == '}';
}

// Reads a plist; returns nothing (and says why in error) when it is not a well-formed sheet.
inline std::optional<PlistSheet> readSheetPlist(const std::string& path, std::string& error) {
    pugi::xml_document doc;
    if (auto r = doc.load_file(path.c_str()); !r) {
        error = path + ": " + r.description();
        return std::nullopt;
    }
    const pugi::xml_node top = doc.child("plist").child("dict");
    pugi::xml_node framesDict, metaDict;
    // A missing plist or dict element gives null nodes in pugixml, so the loop simply does not run
    // and the check below reports it.
    for (pugi::xml_node key = top.child("key"); key; key = key.next_sibling("key")) {
        const std::string k = key.text().get();
        if (k == "frames") framesDict = key.next_sibling();
        if (k == "metadata") metaDict = key.next_sibling();
    }
    if (!framesDict || !metaDict) {
        error = path + ": no frames or metadata dict";
        return std::nullopt;
    }
    PlistSheet sheet;
    for (pugi::xml_node key = metaDict.child("key"); key; key = key.next_sibling("key")) {
        const std::string k = key.text().get();
        const pugi::xml_node v = key.next_sibling();
        if (k == "size" && !parsePair(v.text().get(), sheet.width, sheet.height)) {
            error = path + ": bad metadata size";
            return std::nullopt;
        }
        if (k == "textureFileName") sheet.textureFileName = v.text().get();
    }
    for (pugi::xml_node key = framesDict.child("key"); key; key = key.next_sibling("key")) {
        const std::string name = key.text().get();
        PlistFrame f;
        bool ok = true;
        for (pugi::xml_node fk = key.next_sibling("dict").child("key"); fk; fk = fk.next_sibling("key")) {
            const std::string k = fk.text().get();
            const pugi::xml_node v = fk.next_sibling();
            // ok gathers the results, so one bad string refuses the whole frame even when later
            // ones parse.
            if (k == "frame") ok &= parseRect(v.text().get(), f.x, f.y, f.w, f.h);
            if (k == "offset") ok &= parsePair(v.text().get(), f.offsetX, f.offsetY);
            // A plist boolean is an empty element, true or false, so its value is the element's
            // name and not its text.
            if (k == "rotated") f.rotated = std::string(v.name()) == "true";
            if (k == "sourceColorRect") ok &= parseRect(v.text().get(), f.srcX, f.srcY, f.srcW, f.srcH);
            if (k == "sourceSize") ok &= parsePair(v.text().get(), f.sourceWidth, f.sourceHeight);
        }
        if (!ok) {
            error = path + ": bad entry for frame " + name;
            return std::nullopt;
        }
        sheet.frames[name] = f;
    }
    return sheet;
}

}  // namespace sheettest
