#pragma once
// Plays a level in-process the way `crumbtrail --headless --replay` does: the level scene
// is the first scene, the clock is the frame clock, the random source is seeded, nothing
// is drawn unless asked, and the run log keeps every event. Data comes from a scratch
// folder that links every built asset and holds the test's own levels.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Classes/play/GameScene.h"
#include "Classes/play/ReplayPlayer.h"
#include "support/Headless.h"

class MapFileFixture;

namespace ct::test {

class LevelRun {
  public:
    // `dataDir` empty: a scratch folder with links to the built assets.
    explicit LevelRun(const std::string& dataDir = {});
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // Writes levW-L.kqproj and an empty room of the map's size into the scratch folder.
    void writeLevel(int world, int level, const MapFileFixture& map, int columns, int rows,
                    int tileSize = 64);
    // Starts the level as the first scene; false when it does not set up.
    bool start(int world, int level, bool draw = false);
    // Replay lines to play from the next frame on ("FRAME ..." as in a replay file).
    bool script(const std::string& text);
    // Runs frames until `frame` frames have run in all, or the script ends the run.
    void runTo(std::uint64_t frame);
    // Runs frame by frame until `done` holds after a frame, at most `limit` frames; false if
    // it never did.
    template <class F>
    bool runUntil(F&& done, int limit) {
        for (int i = 0; i < limit && !ended_; ++i) {
            runTo(frame() + 1);
            if (done()) return true;
        }
        return false;
    }
    std::uint64_t frame() const;
    bool ended() const { return ended_; }

    // The running level (null when the running scene is not one).
    GameScene* game() const;

    // Events of a type in the run log, and the frame of the first one (-1: none).
    int count(const std::string& type) const;
    long long firstFrame(const std::string& type) const;
    long long lastFrame(const std::string& type) const;
    // Every logged event (JSON objects) containing `text`.
    std::vector<std::string> events(const std::string& text) const;
    std::string json() const;
    // Draws the current frame and saves it (for looking at a scenario).
    bool screenshot(const std::string& path);

    const std::filesystem::path& dataDir() const { return dir_; }
    std::string error;  // the script's parse error

  private:
    TempDir scratch_;
    std::filesystem::path dir_;
    std::optional<ReplayPlayer> player_;
    bool ended_ = false;
};

}  // namespace ct::test
