// Launch, background and foreground as the engine calls them, and the command line.
#include "Classes/app/AppDelegate.h"
#include "Classes/app/CommandLine.h"
#include "Classes/play/PausesOnBackground.h"
#include "Classes/progress/Progress.h"
#include "engine/audio/Audio.h"
#include "engine/settings/Settings.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

// Stands in for a level: counts how often the application opened its pause overlay.
class FakeLevel : public Layer, public PausesOnBackground {
  public:
    static RefPtr<FakeLevel> create() { return RefPtr<FakeLevel>(new FakeLevel()); }
    bool pauseButtonReady() const override { return ready; }
    void pauseFromBackground() override {
        ++pauses;
        ready = false;  // the overlay hides the pause button
    }
    // Stays false after the first pause, because nothing in this class sets it again; the test of
    // a second trip to the background depends on that.
    bool ready = true;
    int pauses = 0;
};

// Settings, Audio and Director are single shared instances, so the fixture clears or starts them
// before each test and puts them back afterwards. Otherwise a sound setting or a running scene
// could reach the next test.
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::instance().clear();
        Audio::instance().init(true);
        // Cleared after init, so that the log starts empty whatever starting the audio recorded.
        Audio::instance().clearEvents();
        DirectorConfig view;
        ASSERT_TRUE(Director::instance().init(view));
    }
    void TearDown() override {
        Director::instance().shutdown();
        Audio::instance().shutdown();
        Settings::instance().clear();
    }
    // Turns the audio log into text, the operation's name and then the sound's name if it has one,
    // so that a whole sequence is compared at once. That catches a wrong order and extra calls,
    // and a failure prints readably.
    std::vector<std::string> audioCalls() const {
        std::vector<std::string> calls;
        for (const AudioEvent& e : Audio::instance().events()) {
            calls.push_back(std::string(audioOpName(e.op)) +
                            (e.name.empty() ? "" : " " + std::string(e.name)));
        }
        return calls;
    }
    // Lives as long as the fixture object, which googletest destroys only after TearDown, so the
    // application outlasts the director's shutdown.
    AppDelegate app_;
};

TEST_F(Lifecycle, LaunchSetsTheViewPreloadsInOrderAndClearsFromHelp) {
    // Set to true first, so that the launch has something to change. The checks at the end tell a
    // stored false from a removed key: has() needs the key to exist, and the default of true would
    // show up if it did not.
    Settings::instance().setBool("FromHelp", true);
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    Director& d = Director::instance();
    EXPECT_EQ(d.designResolution(), Size(960, 640));
    EXPECT_DOUBLE_EQ(d.animationInterval(), 1.0 / 60);
    EXPECT_FALSE(d.displayStats());
    EXPECT_NE(d.runningScene(), nullptr);
    EXPECT_FALSE(d.isPaused());
    std::vector<std::string> expected;
    for (const char* effect : AppDelegate::kPreloadedEffects)
        expected.push_back(std::string(audioOpName(AudioOp::PreloadEffect)) + " " + effect);
    EXPECT_EQ(audioCalls(), expected);
    // The expected list is built from kPreloadedEffects itself, so it cannot notice an entry lost
    // from that table; the written count can.
    EXPECT_EQ(expected.size(), 11u);
    EXPECT_TRUE(Settings::instance().has("FromHelp"));
    EXPECT_FALSE(Settings::instance().getBool("FromHelp", true));
}

TEST_F(Lifecycle, BackgroundFreezesEverythingAndPausesARunningLevelOnce) {
    RefPtr<FakeLevel> level = FakeLevel::create();
    // The lambda holds level by reference and launch calls it, so level must be declared first and
    // still exist then. Keeping a reference here also lets the test read the count afterwards.
    app_.firstScene = [&] {
        RefPtr<Scene> scene = Scene::create();
        scene->addChild(level);
        return scene;
    };
    ASSERT_TRUE(app_.launch(DirectorConfig{}));  // hooks the director's lifecycle to the app
    // Launching logs its own calls, such as the preloads; dropping them leaves only what going to
    // the background does.
    Audio::instance().clearEvents();
    Director& d = Director::instance();

    // Called on the director and not on the application, so this also proves that launch connected
    // the two.
    d.enterBackground();
    EXPECT_TRUE(d.isPaused());
    EXPECT_FALSE(d.isAnimating());
    EXPECT_EQ(level->pauses, 1);
    EXPECT_EQ(audioCalls(), (std::vector<std::string>{audioOpName(AudioOp::PauseBackgroundMusic),
                                                      audioOpName(AudioOp::PauseAllEffects)}));
    d.enterForeground();
    EXPECT_FALSE(d.isPaused());
    EXPECT_TRUE(d.isAnimating());

    // The level's overlay is already open: it is not opened a second time.
    d.enterBackground();
    d.enterForeground();
    // The first pause set ready to false, and returning to the foreground does not change it. The
    // second trip therefore finds the pause button not ready and leaves the count at 1.
    EXPECT_EQ(level->pauses, 1);
}

TEST_F(Lifecycle, BackgroundLeavesOtherScenesAlone) {
    RefPtr<Layer> menu = Layer::create();
    app_.firstScene = [&] {
        RefPtr<Scene> scene = Scene::create();
        scene->addChild(menu);
        return scene;
    };
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    app_.applicationDidEnterBackground();
    // The menu is still the only child, so no overlay was added to a scene that is not a level.
    EXPECT_EQ(Director::instance().runningScene()->childrenCount(), 1u);
    app_.applicationWillEnterForeground();

    // A running scene without children is no level: nothing to check, nothing fails.
    app_.firstScene = [] { return Scene::create(); };
    // The director is shut down and started again, so that the second launch does not begin with
    // the menu scene still running.
    Director::instance().shutdown();
    DirectorConfig view;
    ASSERT_TRUE(Director::instance().init(view));
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    app_.applicationDidEnterBackground();
    EXPECT_TRUE(Director::instance().isPaused());
}

TEST_F(Lifecycle, ForegroundResumesAudioOnlyWhenSoundIsOn) {
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    const std::vector<std::string> resumed{audioOpName(AudioOp::ResumeBackgroundMusic),
                                           audioOpName(AudioOp::ResumeAllEffects)};
    struct Case {
        const char* name;
        // Empty means that the setting is not written at all, which has to behave like sound on.
        std::optional<bool> sound;
        bool resumes;
    };
    // The unwritten case must stay first: settings are cleared only in SetUp, and the later cases
    // store a value that would remain for those after them.
    for (const Case& c :
         {Case{"never written", std::nullopt, true}, Case{"on", true, true}, Case{"off", false, false}}) {
        if (c.sound) Progress::setSoundOn(*c.sound);
        app_.applicationDidEnterBackground();
        // Drops the pause calls just logged, so that the comparison sees only what returning to
        // the foreground does.
        Audio::instance().clearEvents();
        app_.applicationWillEnterForeground();
        // The game itself resumes in all three cases; the sound setting decides only about the
        // audio.
        EXPECT_FALSE(Director::instance().isPaused()) << c.name;
        EXPECT_EQ(audioCalls(), c.resumes ? resumed : std::vector<std::string>{}) << c.name;
    }
}

TEST(CommandLineTest, RejectsBadOptionsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Worlds 0 and 12 and level 10 are refused, while the next test accepts 11-9, which marks the
    // upper ends of both ranges. The quotes in '3' matter, since a bare 3 could match some other
    // part of a message. The last row is a valid option that lacks the --out it depends on.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},         {{"--level"}, "--level"},
        {{"--level", "12-0"}, "12-0"},    {{"--level", "0-3"}, "0-3"},
        {{"--level", "3-10"}, "3-10"},    {{"--level", "3"}, "'3'"},
        {{"--level", "03-x"}, "03-x"},    {{"--window", "800"}, "800"},
        {{"--window", "10x10"}, "10x10"}, {{"--frames", "-5"}, "-5"},
        {{"--frames", "ten"}, "ten"},     {{"--seed", "1.5"}, "1.5"},
        {{"--lang", "eng"}, "eng"},       {{"--bake-room", "lev1-0"}, "--out"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that an earlier message cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(CommandLine::parse(c.args, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(CommandLineTest, ReadsEveryOption) {
    std::string error;
    // Switches stand between options with values, so a switch that wrongly took the next argument
    // would shift the rest: --fullscreen would swallow --headless and leave it unset.
    const auto cl = CommandLine::parse(
        {"--data", "/d", "--lang", "fr", "--level", "11-9", "--window", "1280x720", "--fullscreen",
         "--headless", "--frames", "120", "--screenshot", "s.png", "--seed", "7", "--strict-assets"},
        error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->dataDir, "/d");
    EXPECT_EQ(cl->language, "fr");
    // The level is optional inside an optional result, so it needs its own check before being
    // read.
    ASSERT_TRUE(cl->level);
    EXPECT_EQ(cl->level->world, 11);
    EXPECT_EQ(cl->level->level, 9);
    EXPECT_EQ(cl->windowWidth, 1280);
    EXPECT_EQ(cl->windowHeight, 720);
    EXPECT_TRUE(cl->fullscreen && cl->headless && cl->strictAssets);
    EXPECT_EQ(cl->frames, 120);
    EXPECT_EQ(cl->screenshot, "s.png");
    EXPECT_EQ(cl->seed, 7u);
}

// --help and the parser read one table: every row is listed, a valued option without its
// value is refused by name, and a switch stands alone.
TEST(CommandLineTest, HelpAndParserShareOneTable) {
    const std::string& help = CommandLine::usage();
    for (const CommandLine::Option& option : CommandLine::options()) {
        // A null value marks a switch, whose label is the name alone; other options add their
        // placeholder after a space.
        const std::string label =
            std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        // The space after the label keeps an option from being found merely as the beginning of a
        // longer name.
        EXPECT_NE(help.find(label + " "), std::string::npos) << option.name;
        std::string error;
        const auto alone = CommandLine::parse({option.name}, error);
        if (option.value) {
            EXPECT_FALSE(alone) << option.name;
            EXPECT_NE(error.find(std::string(option.name) + " needs a value"), std::string::npos) << error;
        } else {
            // This holds for each switch in the table, so a new one that needs a second option
            // would fail here.
            EXPECT_TRUE(alone) << option.name << ": " << error;
        }
    }
    std::string error;
    const auto shortHelp = CommandLine::parse({"-h"}, error);
    ASSERT_TRUE(shortHelp);
    EXPECT_TRUE(shortHelp->help);
}

}  // namespace
}  // namespace ct::test
