/*
 * Works out a level's playing time, stars and time text from plain numbers.
 */
#include "Classes/play/LevelRules.h"

#include "Classes/level/GameConstants.h"

int LevelRules::secondsFor(int world) {
    if (world == game::kTutorialWorld) return kSecondsWorld1;
    return world == 3 ? kSecondsWorld3 : kSecondsOther;
}

int LevelRules::starsFor(int eaten, int total) {
    if (eaten == total) return 3;  // also a level without small cheese
    // The division drops the remainder: of 5 cheeses, 3 eaten give two stars and 2 give one.
    return eaten > total / 2 ? 2 : 1;
}

std::string LevelRules::endTime(int seconds) {
    const int minutes = seconds / 60, rest = seconds % 60;
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}
