#pragma once
// A named region of a texture (usually one picture of a sheet) with the untrimmed size
// of the picture it came from and where the trimmed region sits in it.
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace ct {

class SpriteFrame : public Ref {
  public:
    // `rect`: region in the texture as stored (width/height swapped when rotated);
    // `offset`: centre of the trimmed region minus centre of the original, y up;
    // `originalSize`: the untrimmed picture's size.
    static RefPtr<SpriteFrame> create(Texture* texture, Rect rect, bool rotated, Vec2 offset,
                                      Size originalSize);
    // The whole texture.
    static RefPtr<SpriteFrame> create(Texture* texture);

    Texture* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    bool rotated() const { return rotated_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }
    // The frame's picture upright in a texture of its own (turned back when stored turned),
    // made on first use, so that turned and mirrored copies of it can be made once. Null when
    // it cannot be made.
    Texture* uprightTexture();
    // Whether every pixel of the frame's region is opaque (looked at once, on first asking).
    bool opaque();

    // Size of the trimmed picture as shown (not as stored).
    Size trimmedSize() const { return rotated_ ? Size{rect_.size.height, rect_.size.width} : rect_.size; }

  private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    RefPtr<Texture> upright_;
    bool uprightTried_ = false;
    bool opaqueKnown_ = false, opaque_ = false;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Frames shown one after another, each for `delayPerUnit` seconds.
class Animation : public Ref {
  public:
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit,
                                    unsigned loops = 1);
    const std::vector<RefPtr<SpriteFrame>>& frames() const { return frames_; }
    float delayPerUnit() const { return delay_; }
    unsigned loops() const { return loops_; }
    // A character replays one animation with different timings (a walk looped, a pose held
    // long, a look played once); an action made afterwards uses the new values.
    void setDelayPerUnit(float delay) { delay_ = delay; }
    void setLoops(unsigned loops) { loops_ = loops == 0 ? 1 : loops; }
    double duration() const { return double(delay_) * double(frames_.size()) * loops_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginal_ = restore; }
    bool restoreOriginalFrame() const { return restoreOriginal_; }

  private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginal_ = false;
};

}  // namespace ct
