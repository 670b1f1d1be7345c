#pragma once
// Textures by name, shared by every sprite that shows them. A texture that nothing but the
// cache holds any more is let go when a scene is left. Also restores every live texture
// after the renderer lost its video memory.
#include <string>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace ct {

class TextureCache {
  public:
    static TextureCache& instance();

    // The texture of a picture file resolved through the data directory, loaded on first
    // use. Null (and logged) when it cannot be read; a later call tries again.
    Texture* addImage(const std::string& name);
    Texture* getTextureForKey(const std::string& name) const;
    // Stores `texture` under `name` unless the name is taken (the existing entry stays).
    // Returns the texture stored under the name afterwards.
    Texture* addTexture(const std::string& name, Texture* texture);
    void removeAllTextures();
    // Lets go of every texture that nothing else holds (no node, frame or sheet uses it).
    void removeUnusedTextures();
    // Lets go of the texture under `name` when nothing else holds it; true when it went.
    bool removeUnusedTexture(const std::string& name);
    std::size_t size() const { return textures_.size(); }
    // How many pictures were decoded from files (tests: a cached request decodes nothing).
    int fileLoads() const { return fileLoads_; }

    // Rebuilds every live texture after the renderer's targets or device were reset.
    void restoreAll();

  private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    int fileLoads_ = 0;
};

}  // namespace ct
