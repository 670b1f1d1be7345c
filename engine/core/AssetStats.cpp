#include "engine/core/AssetStats.h"

namespace ct {
namespace {

// A handful of entries at most in practice, so a flat list searched in order is enough.
std::vector<MissingAsset>& registry() {
    static std::vector<MissingAsset> entries;
    return entries;
}

MissingAsset* find(std::string_view kind, std::string_view name) {
    for (auto& entry : registry()) {
        if (entry.kind == kind && entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

bool noteMissingAsset(std::string_view kind, std::string_view name, std::string_view reason) {
    if (MissingAsset* entry = find(kind, name)) {
        ++entry->lookups;
        return false;
    }
    registry().push_back({std::string(kind), std::string(name), 1, std::string(reason)});
    return true;
}

std::vector<MissingAsset> missingAssets() {
    return registry();
}

bool isMissingAsset(std::string_view kind, std::string_view name) {
    return find(kind, name) != nullptr;
}

void clearMissingAssets() {
    registry().clear();
}

}  // namespace ct
