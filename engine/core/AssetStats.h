#pragma once
// A record of every asset that could not be found or read: which kind ("sound",
// "texture", "frame", "font", "map", "room", "pack", ...) and which name, with how often it
// was asked for and why the first attempt failed. Loaders note a failed look-up here so
// tests and `--strict-assets` can list what the data lacks.
#include <string>
#include <string_view>
#include <vector>

namespace ct {

struct MissingAsset {
    std::string kind;
    std::string name;
    int lookups = 0;     // how many times it was asked for
    std::string reason;  // why the first attempt failed; empty: not found
};

// Notes one failed look-up. Returns true the first time this kind and name are noted,
// so the caller logs the name once rather than on every attempt.
bool noteMissingAsset(std::string_view kind, std::string_view name, std::string_view reason = {});

// Every asset noted since the last clear, in the order each was first missed.
std::vector<MissingAsset> missingAssets();
// Whether this kind and name have been noted since the last clear.
bool isMissingAsset(std::string_view kind, std::string_view name);
void clearMissingAssets();

}  // namespace ct
