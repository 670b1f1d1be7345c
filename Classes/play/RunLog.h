#pragma once
// What happened in a run, for its result file (--result): the levels played with their
// outcome, and the game's events frame by frame (scenes entered, cheese eaten, tubes,
// deaths, taps...). Scenes and the level report here; nothing is kept unless a result
// is wanted, so a normal run pays one test per report.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RunLog {
  public:
    struct Level {
        std::string level;  // "lev2-3"
        bool won = false;
        int stars = 0;
        int score = 0;
        int secondsElapsed = 0;
        int bigCheese[2] = {0, 0};    // eaten, in the level
        int smallCheese[2] = {0, 0};  // eaten, in the level
        int deaths = 0;
    };

    // One event being written: fields are added in order, then it is stored on destruction.
    class Event {
      public:
        Event& add(std::string_view key, int value);
        Event& add(std::string_view key, float value);
        Event& add(std::string_view key, bool value);
        Event& add(std::string_view key, std::string_view value);
        Event& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
        ~Event();
        Event(Event&& other) noexcept : log_(other.log_), text_(std::move(other.text_)) {
            other.log_ = nullptr;
        }
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

      private:
        friend class RunLog;
        explicit Event(RunLog* log) : log_(log) {}
        void key(std::string_view k);
        RunLog* log_;  // null: not kept
        std::string text_;
    };

    static RunLog& instance();

    // Keeping events and levels (a run with a result file).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void clear();

    // An event of `type` at the frame being stepped.
    Event event(std::string_view type);
    // A scene has become the one running; `level` is its level name, or empty.
    void sceneEntered(std::string_view className, std::string_view level = {});
    // A new level record (each start of a level scene); its index for `level`.
    int beginLevel(std::string_view name);
    Level* level(int index);

    const std::vector<Level>& levels() const { return levels_; }
    std::size_t eventCount() const { return events_.size(); }
    const std::string& scene() const { return scene_; }

    // {"frames": N, "scene": "...", "levels": [...], "events": [...]}
    std::string toJson(std::uint64_t frames) const;
    // Writes toJson to `path` ("-" for stdout); false with `error` set when it cannot.
    bool write(const std::string& path, std::uint64_t frames, std::string& error) const;

    static std::string quoted(std::string_view text);

  private:
    bool enabled_ = false;
    std::string scene_;
    std::vector<Level> levels_;
    std::vector<std::string> events_;  // each a whole JSON object
};
