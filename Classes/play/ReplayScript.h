#pragma once
// A recorded run of input: one event per line, played back frame by frame instead of (or
// before) live input. Text, UTF-8; '#' starts a comment; blank lines are skipped.
//
//   FRAME down|move|up X Y             a touch at screen point (X, Y), design units, y up
//   FRAME down|move|up room X Y        the room point (X, Y), through the camera of that frame
//   FRAME down|move|up cell C R        the centre of cell (C, R) of the level, likewise
//   FRAME tap X Y | tap room X Y | tap cell C R   down at FRAME, up at FRAME + 1
//   FRAME tap button NAME              the centre of the named button at that frame
//   FRAME key back | key f             the device's back key, the key F (fast play)
//   FRAME zoom FACTOR [X Y]            the wheel or a pinch: above 1 closer, below 1 farther,
//                                      about screen point (X, Y) (the screen's centre if none)
//   FRAME end                          the run ends before this frame
//
// FRAME counts frames from the first frame of the first scene; frames never go back.
// Events of one frame are delivered in file order before that frame's update.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ReplayEvent {
    enum class Type { Down, Move, Up, Tap, Key, Zoom, End };
    enum class Space { Screen, Room, Cell, Button };

    std::uint64_t frame = 0;
    Type type = Type::Down;
    Space space = Space::Screen;
    float x = 0;
    float y = 0;
    std::string button;  // Space::Button; the key's name (Type::Key)
    // Type::Zoom: the factor is x; the screen point it zooms about, when the line gives one.
    bool zoomAbout = false;
    float aboutX = 0, aboutY = 0;
    int line = 0;  // where it stands in the file, for messages
};

class ReplayScript {
  public:
    std::string fileName;
    std::vector<ReplayEvent> events;  // file order; a tap is one event

    // Reads a replay file. On the first malformed line returns nothing and sets `error` to
    // "FILE:LINE: reason".
    [[nodiscard]] static std::optional<ReplayScript> load(const std::string& path, std::string& error);
    // The same from text; `name` stands for the file in messages.
    [[nodiscard]] static std::optional<ReplayScript> parse(std::string_view text, const std::string& name,
                                                           std::string& error);

    // The events as replay text, one line each, that parse() reads back the same (points
    // to two decimals).
    static std::string text(const std::vector<ReplayEvent>& events);

    // Button names a level answers to.
    static bool isLevelButton(std::string_view name);
};
