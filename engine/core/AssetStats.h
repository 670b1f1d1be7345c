#pragma once
// Every failed look-up of a packaged file (picture, frame, sound, font), by kind and
// name, so a strict run can list what is missing.
#include <string>
#include <vector>

namespace ct {

struct MissingAsset {
    std::string kind;
    std::string name;
};

void noteMissingAsset(const std::string& kind, const std::string& name);
const std::vector<MissingAsset>& missingAssets();
void clearMissingAssets();

}  // namespace ct
