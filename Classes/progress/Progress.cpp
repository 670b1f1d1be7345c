/*
 * Reads and writes the player's progress straight through the shared settings, keeping no copy of
 * its own. Keys with numbers are formatted into a small stack buffer, and the public key functions
 * return the same spellings as strings. recordWin() stores the stars that evaluateWorldLocks()
 * later turns into locks, so a win opens a world only once the evaluation has run after it.
 */
#include "Classes/progress/Progress.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "engine/settings/Settings.h"

namespace {

// Keys with numbers are built on the stack: reads happen while playing.
class Key {
  public:
    // The attribute counts the hidden `this` as argument 1, so the format is 2 and the values
    // start at 3.
    Key(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(text_, sizeof text_, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text would have had, which may exceed the buffer.
        // A result of 80 is held to 63, the characters really stored, and a failure gives an empty
        // key.
        length_ = length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text_ - 1);
    }
    // The view points into this object, so it must not outlive it. A temporary Key passed straight
    // to a settings call lives until that call is over.
    operator std::string_view() const { return {text_, length_}; }

  private:
    char text_[64];
    std::size_t length_ = 0;
};

Key starsKeyOf(int world, int level) {
    return Key("World_%d_lv%d", world, level);
}
Key scoreKeyOf(int world, int level) {
    return Key("World_%d_lvScore_%d", world, level);
}
Key lockKeyOf(int world) {
    return Key("World_Locked_%d", world);
}
Key totalKeyOf(int world) {
    return Key("World_TotalStars_%d", world);
}
Key shownKeyOf(int world) {
    return Key("World_%dShowNextWorldUnlocked", world);
}

ct::Settings& store() {
    return ct::Settings::instance();
}

}  // namespace

std::string Progress::starsKey(int world, int level) {
    return std::string(std::string_view(starsKeyOf(world, level)));
}
std::string Progress::scoreKey(int world, int level) {
    return std::string(std::string_view(scoreKeyOf(world, level)));
}
std::string Progress::worldLockKey(int world) {
    return std::string(std::string_view(lockKeyOf(world)));
}
std::string Progress::worldTotalStarsKey(int world) {
    return std::string(std::string_view(totalKeyOf(world)));
}
std::string Progress::nextWorldUnlockedShownKey(int world) {
    return std::string(std::string_view(shownKeyOf(world)));
}

bool Progress::soundOn() {
    return store().getBool(kSoundKey, true);
}
void Progress::setSoundOn(bool on) {
    store().setBool(kSoundKey, on);
}
bool Progress::sightOn() {
    return store().getBool(kSightKey, true);
}
void Progress::setSightOn(bool on) {
    store().setBool(kSightKey, on);
}
bool Progress::fromHelp() {
    return store().getBool(kFromHelpKey, false);
}
void Progress::setFromHelp(bool fromHelp) {
    store().setBool(kFromHelpKey, fromHelp);
}
int Progress::world(int absent) {
    return store().getInt(kWorldKey, absent);
}
void Progress::setWorld(int world) {
    store().setInt(kWorldKey, world);
}
int Progress::level() {
    return store().getInt(kLevelKey, 0);
}
void Progress::setLevel(int level) {
    store().setInt(kLevelKey, level);
}

// Stored stars outside 0..3 (a hand edit, a damaged disk) are held within, so that no
// value can open a world by itself or overflow a world's total.
int Progress::stars(int world, int level) {
    // A stored 7 reads as 3 and a stored -2 as 0; the stored value itself is left alone.
    return std::clamp(store().getInt(starsKeyOf(world, level), 0), 0, kMaxStars);
}
int Progress::levelScore(int world, int level) {
    return store().getInt(scoreKeyOf(world, level), 0);
}

bool Progress::mustShowStar() {
    return store().getBool(kMustShowStarKey, false);
}
bool Progress::mustShowLevel() {
    return store().getBool(kMustShowLevelKey, false);
}
int Progress::mustShowStarWorld() {
    return store().getInt(kMustShowStarWorldKey, 0);
}
int Progress::mustShowStarLevel() {
    return store().getInt(kMustShowStarLevelKey, 0);
}
int Progress::mustShowStarStars() {
    return store().getInt(kMustShowStarStarsKey, 0);
}

void Progress::clearShowFlags() {
    store().setBool(kMustShowStarKey, false);
    store().setBool(kMustShowLevelKey, false);
}

int Progress::worldLock(int world, int absent) {
    return store().getInt(lockKeyOf(world), absent);
}
void Progress::setWorldLock(int world, int value) {
    store().setInt(lockKeyOf(world), value);
}
bool Progress::isWorldOpen(int world) {
    // World 1 is answered without reading its lock. For the others kWorldNotEvaluated also counts
    // as open, since only 0 is locked.
    return world <= 1 || worldLock(world) != kWorldLocked;
}
int Progress::worldTotalStars(int world) {
    return store().getInt(totalKeyOf(world), 0);
}
void Progress::setWorldTotalStars(int world, int total) {
    store().setInt(totalKeyOf(world), total);
}
bool Progress::nextWorldUnlockedShown(int world) {
    return store().getBool(shownKeyOf(world), false);
}
void Progress::setNextWorldUnlockedShown(int world, bool shown) {
    store().setBool(shownKeyOf(world), shown);
}

// Adds up the levels as they are now, while worldTotalStars() returns the figure noted by an
// evaluation.
int Progress::starsInWorld(int world) {
    int total = 0;
    for (int level = 0; level < kLevelsPerWorld; ++level) total += stars(world, level);
    return total;
}

bool Progress::recordWin(int world, int level, int stars, int score) {
    store().setInt(kMustShowStarWorldKey, world);
    store().setInt(kMustShowStarLevelKey, level);
    store().setInt(scoreKeyOf(world, level), score);
    // The parameter hides the method of the same name, hence the qualified call. It must read the
    // old stars before they are overwritten. Equal stars are no rise: 2 over a stored 2 sets the
    // level flag, not the star flag.
    const bool raised = stars > Progress::stars(world, level);
    if (raised) {
        store().setInt(starsKeyOf(world, level), stars);
        store().setBool(kMustShowStarKey, true);
    } else {
        store().setBool(kMustShowLevelKey, true);
    }
    store().setInt(kMustShowStarStarsKey, stars);
    return raised;
}

void Progress::evaluateWorldLocks() {
    setWorldLock(kAlwaysReevaluatedWorld, kWorldNotEvaluated);
    for (int world = 1; world <= kWorlds; ++world) {
        // An unwritten key counts as not evaluated here, so a first run settles the worlds that
        // have no lock yet.
        if (worldLock(world, kWorldNotEvaluated) != kWorldNotEvaluated) continue;
        bool everyLevelHasAStar = true;
        for (int level = 0; level < kLevelsPerWorld && everyLevelHasAStar; ++level) {
            // World 1 looks at world 0: with no stars stored there its lock becomes 0, which
            // isWorldOpen() ignores for world 1.
            everyLevelHasAStar = stars(world - 1, level) != 0;
        }
        setWorldLock(world, everyLevelHasAStar ? kWorldOpen : kWorldLocked);
    }
    for (int world = 1; world <= kWorlds; ++world) {
        // Worlds the first pass has just locked are looked at again here; open ones are skipped,
        // and the total noted for the world before them stays as it was.
        if (worldLock(world, kWorldLocked) != kWorldLocked) continue;
        int total = 0;
        bool anyLevelWithoutStar = false;
        for (int level = 0; level < kLevelsPerWorld; ++level) {
            const int levelStars = stars(world - 1, level);
            total += levelStars;
            anyLevelWithoutStar |= levelStars == 0;
        }
        // Both conditions count: ten levels with 2 stars make 20 and open the world, while nine
        // with 3 and one with none make 27 and do not. One star on each level, 10 in all, opens a
        // world not yet evaluated but not one already locked.
        if (total >= kStarsToOpenNextWorld && !anyLevelWithoutStar) setWorldLock(world, kWorldOpen);
        setWorldTotalStars(world - 1, total);
    }
}
