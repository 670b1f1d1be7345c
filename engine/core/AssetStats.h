#pragma once
// A record of every asset that could not be found: which kind ("sound", "texture",
// "frame", "font", ...) and which name, with how often it was asked for. Loaders note a
// failed look-up here so tests and the headless runner can list what the data lacks.
#include <string>
#include <string_view>
#include <vector>

namespace ct {

struct MissingAsset {
    std::string kind;
    std::string name;
    int lookups = 0;  // how many times it was asked for
};

// Notes one failed look-up. Returns true the first time this kind and name are noted,
// so the caller logs the name once rather than on every attempt.
bool noteMissingAsset(std::string_view kind, std::string_view name);

// Every asset noted since the last clear, in the order each was first missed.
std::vector<MissingAsset> missingAssets();
// Whether this kind and name have been noted since the last clear.
bool isMissingAsset(std::string_view kind, std::string_view name);
void clearMissingAssets();

}  // namespace ct
