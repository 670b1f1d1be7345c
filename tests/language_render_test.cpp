// Every language's texts drawn through the game's label helper with its own font, into one
// picture (build/languages.png) for people to look at; and no label comes out empty.
#include "Classes/level/Utils.h"
#include "Classes/text/Language.h"
#include "Classes/text/LocalizedString.h"
#include "engine/render/BidiText.h"
#include "engine/render/RenderTexture.h"
#include "engine/system/Locale.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

// The language override and the string cache are shared by the whole process, so TearDown resets
// both. Otherwise the last language drawn would carry over into later tests.
class Languages : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    }
    void TearDown() override {
        setLanguageOverride("");
        PurgeLocalizedStringCache();
        HeadlessTest::TearDown();
    }
};

TEST_F(Languages, EveryLanguageDrawsItsTextsInItsFont) {
    const char* codes[] = {"en", "fr", "it", "de", "es", "ru", "pt",
                           "ar", "af", "hi", "in", "sw", "th", "vi"};
    const int rowHeight = 70;
    RefPtr<RenderTexture> sheet = RenderTexture::create(1400, rowHeight * 14);
    ASSERT_TRUE(sheet);
    sheet->begin();
    sheet->clear({255, 244, 220, 255});
    int row = 0;
    for (const char* code : codes) {
        setLanguageOverride(code);
        PurgeLocalizedStringCache();
        Utils* utils = Utils::sharedUtils();
        const std::string font = utils->getCustomFont();
        // The text as the end panel shows it (title, time line), then a hint.
        const std::string text =
            LocalizedString("0100") + " " + LocalizedString("0101") + " 1:25 " + LocalizedString("0200");
        RefPtr<Label> label = utils->createWithTTF(
            text, font, 22, {1380, float(rowHeight - 6)},
            currentLanguage() == kLanguageArabic ? TextHAlignment::Right : TextHAlignment::Left,
            TextVAlignment::Center);
        EXPECT_FALSE(label->fontPath().empty()) << code << ": " << font;
        // Drawn with the packaged file, the one whose glyphs are checked against every text
        // (font_coverage_test), never with a system copy that may lack some.
        EXPECT_EQ(label->fontPath(), FileUtils::instance().fullPath(font)) << code;
        EXPECT_NE(label->texture(), nullptr) << code;
        label->setColor({43, 29, 20});
        label->setAnchorPoint({0, 0});
        label->setPosition(10, float(rowHeight * (13 - row) + 3));
        label->visit(*Director::instance().renderer());
        ++row;
    }
    sheet->end();
    Image pixels;
    ASSERT_TRUE(sheet->readPixels(pixels));
    EXPECT_TRUE(pixels.savePng(std::string(CRUMBTRAIL_BINARY_DIR) + "/languages.png"));
}

}  // namespace
}  // namespace ct::test

namespace ct::test {
namespace {

TEST(RightToLeft, NumbersAndLatinKeepTheirOrderInsideArabic) {
    using R = VisualRun;
    struct Case {
        const char* line;
        // The flag is true for a right-to-left run. Runs are listed as seen from the left, so the
        // word that starts an Arabic line comes last, while a number such as 1:25 keeps its digits
        // in order. An empty line gives no runs.
        std::vector<R> shown;  // left to right
    };
    const Case cases[] = {
        {"الوقت: 1:25", {R{"1:25", false}, R{"الوقت: ", true}}},
        {"نجوم 12 من 30", {R{"30", false}, R{" من ", true}, R{"12", false}, R{"نجوم ", true}}},
        {"العب Crumbtrail الآن", {R{" الآن", true}, R{"Crumbtrail", false}, R{"العب ", true}}},
        {"مرحبا", {R{"مرحبا", true}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(visualRuns(c.line), c.shown) << c.line;
}

}  // namespace
}  // namespace ct::test
