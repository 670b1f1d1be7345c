#pragma once
// Everything the game remembers between runs, by name: the sound and sight switches, the current
// world and level, the stars and scores of every level, the world locks and the flags
// that tell the next menu what to present after a win. Each key's spelling and the value
// assumed when it is absent live here only; the values are kept in ct::Settings.
//
// Worlds are 1 to 11 (world 1 is the tutorial), levels 0 to 9. Numbers in keys are plain
// decimal without padding: world 2, level 9 is "World_2_lv9".
#include <string>

#include "Classes/level/GameConstants.h"

class Progress {
  public:
    static constexpr int kWorlds = game::kWorldCount;
    static constexpr int kLevelsPerWorld = game::kLevelsPerWorld;
    static constexpr int kMaxStars = 3;

    // Values of a world's lock key.
    static constexpr int kWorldLocked = 0;
    static constexpr int kWorldOpen = 1;
    static constexpr int kWorldNotEvaluated = -1;  // also written to force a fresh evaluation
    // Stars the previous world needs in total (with a star on each level) to open the next.
    static constexpr int kStarsToOpenNextWorld = 20;
    // The world whose lock is worked out afresh at every menu build.
    static constexpr int kAlwaysReevaluatedWorld = 7;

    // Key spellings.
    static constexpr const char* kSoundKey = "Sound";
    static constexpr const char* kSightKey = "Sight";
    static constexpr const char* kFromHelpKey = "FromHelp";
    static constexpr const char* kWorldKey = "World";
    static constexpr const char* kLevelKey = "Level";
    static constexpr const char* kMustShowStarKey = "MustShowStar";
    static constexpr const char* kMustShowLevelKey = "MustShowLevel";
    static constexpr const char* kMustShowStarWorldKey = "MustShowStarWorld";
    static constexpr const char* kMustShowStarLevelKey = "MustShowStarLevel";
    static constexpr const char* kMustShowStarStarsKey = "MustShowStarStars";
    static std::string starsKey(int world, int level);        // "World_<w>_lv<l>"
    static std::string scoreKey(int world, int level);        // "World_<w>_lvScore_<l>"
    static std::string worldLockKey(int world);               // "World_Locked_<w>"
    static std::string worldTotalStarsKey(int world);         // "World_TotalStars_<w>"
    static std::string nextWorldUnlockedShownKey(int world);  // "World_<w>ShowNextWorldUnlocked"

    // Sound and music are on (absent: true).
    static bool soundOn();
    static void setSoundOn(bool on);
    // The cats' sight areas are drawn on the floor in a level (absent: true).
    static bool sightOn();
    static void setSightOn(bool on);
    // The menu is being entered from the help slideshow (absent: false).
    static bool fromHelp();
    static void setFromHelp(bool fromHelp);
    // The current world, 1 to 11 (absent: 0; the level grid's check passes -1).
    static int world(int absent = 0);
    static void setWorld(int world);
    // The current level, 0 to 9 (absent: 0).
    static int level();
    static void setLevel(int level);

    // Best stars of a level, 0 to 3 (absent: 0; a stored value outside is held within).
    static int stars(int world, int level);
    // The score of the most recent win of a level (absent: 0; the game never reads it).
    static int levelScore(int world, int level);

    // The presentation the next menu build owes the player after a win (absent: false/0).
    static bool mustShowStar();
    static bool mustShowLevel();
    static int mustShowStarWorld();
    static int mustShowStarLevel();
    static int mustShowStarStars();
    // The menu has presented the win: both show flags go back to false.
    static void clearShowFlags();

    // Lock value of a world: 0 locked, anything else open. `absent` is what an
    // unwritten key counts as: 0 in general, -1 in the first pass of the evaluation.
    static int worldLock(int world, int absent = kWorldLocked);
    static void setWorldLock(int world, int value);
    // World 1 is always open; the others when their lock value is not 0.
    static bool isWorldOpen(int world);
    // The stars of a world at the last lock evaluation (absent: 0).
    static int worldTotalStars(int world);
    static void setWorldTotalStars(int world, int total);
    // The message that winning in this world opened a new room has been shown (absent: false).
    static bool nextWorldUnlockedShown(int world);
    static void setNextWorldUnlockedShown(int world, bool shown);

    // Sum of the stored stars of the 10 levels of a world.
    static int starsInWorld(int world);

    // Records a won level: its world and level for the menu, the score (always), the
    // stars only when they beat the stored ones (never lowered), "MustShowStar" when they
    // did and "MustShowLevel" when not, and the stars of this win. Returns whether the
    // stored stars rose.
    static bool recordWin(int world, int level, int stars, int score);

    // Works out every world's lock from the stored stars, as each menu build does: world
    // 7 is forced to re-evaluate; a world not evaluated yet opens when every level of the
    // world before has a star; a locked world opens when, in addition, that world holds at
    // least 20 stars, and the total of the world before it is noted.
    static void evaluateWorldLocks();
};
