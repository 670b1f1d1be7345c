#pragma once
// The numbers the whole game is laid out around: the design size every scene is placed in,
// the worlds and levels a player can reach, and the fixed step of one frame.
namespace game {

// Design resolution in scene units, shown with the fixed-height policy: all 640 units of
// height are visible and the width follows the screen's aspect.
inline constexpr int kDesignWidth = 960;
inline constexpr int kDesignHeight = 640;

// Worlds are 1 to 11, world 1 being the tutorial; each has levels 0 to 9 (the player sees
// rooms 1 to 10 and levels 1 to 10).
inline constexpr int kFirstWorld = 1;
inline constexpr int kLastWorld = 11;
inline constexpr int kWorldCount = kLastWorld - kFirstWorld + 1;
inline constexpr int kTutorialWorld = 1;
inline constexpr int kFirstLevel = 0;
inline constexpr int kLastLevel = 9;
inline constexpr int kLevelsPerWorld = kLastLevel - kFirstLevel + 1;

constexpr bool isWorld(int world) {
    return world >= kFirstWorld && world <= kLastWorld;
}
constexpr bool isLevel(int world, int level) {
    return isWorld(world) && level >= kFirstLevel && level <= kLastLevel;
}

// The music a level of the world plays.
constexpr const char* levelMusic(int world) {
    return world == kTutorialWorld ? "tut_world1.mp3" : "world2_3.mp3";
}

// The window's title and icon (a picture of the data directory).
inline constexpr const char* kTitle = "Crumbtrail";
inline constexpr const char* kIconFile = "icon.png";

// One frame of play, in seconds.
inline constexpr double kFrameStep = 1.0 / 60;

}  // namespace game
