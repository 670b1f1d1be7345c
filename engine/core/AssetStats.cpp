#include "engine/core/AssetStats.h"

#include <algorithm>

namespace ct {
namespace {
std::vector<MissingAsset>& registry() {
    static std::vector<MissingAsset> missing;
    return missing;
}
}  // namespace

void noteMissingAsset(const std::string& kind, const std::string& name) {
    auto& missing = registry();
    const bool known = std::any_of(missing.begin(), missing.end(),
                                   [&](const MissingAsset& m) { return m.kind == kind && m.name == name; });
    if (!known) missing.push_back({kind, name});
}

const std::vector<MissingAsset>& missingAssets() {
    return registry();
}
void clearMissingAssets() {
    registry().clear();
}

}  // namespace ct
