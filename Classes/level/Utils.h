#pragma once
// Shared helpers: pictures read out of the room-picture pack, and the font and label
// helpers every text of the game goes through.
#include <string>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

class Utils {
  public:
    static Utils* sharedUtils();
    static void purgeUtils();

    // A new sprite showing the picture stored in bytes [start, end) of the pack at
    // packPath, cached under `name` so the bytes are read and decoded once per run.
    // Null for an empty pack path; an unreadable picture gives a sprite of size zero.
    ct::RefPtr<ct::Sprite> getData(const std::string& packPath, long long start, long long end,
                                   const std::string& name);

    // The font file of the player's language.
    std::string getCustomFont() const;
    // A text label in `font`; for Arabic the installed system font of that name, shaped
    // right to left. A zero box is one line as wide as needed.
    ct::RefPtr<ct::Label> createWithTTF(const std::string& text, const std::string& font, float size,
                                        ct::Size box, ct::TextHAlignment h, ct::TextVAlignment v) const;
    ct::RefPtr<ct::Label> createWithTTF(const std::string& text, const std::string& font, float size) const;

  private:
    Utils() = default;
};
