// Route dots: the layout of one segment, consumption as the walker passes, and the pool's
// cached dot layer, which must look like the dots drawn one by one and redraw only on change.
#include <cmath>
#include <functional>

#include "Classes/level/TiledMap.h"
#include "Classes/route/MarkerPool.h"
#include "Classes/route/PngPath.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "support/Headless.h"
#include "support/TestSheet.h"

namespace {

using ct::Vec2;

// A 24 x 24 dot: white inside a dark ring whose outer edge fades out.
ct::Color4B dotPixel(std::size_t, int x, int y) {
    const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
    if (d < 8) return {255, 255, 255, 255};
    if (d < 10) return {0x2b, 0x1d, 0x14, 255};
    if (d < 12) return {0x2b, 0x1d, 0x14, std::uint8_t(255 * (12 - d) / 2)};
    return {0, 0, 0, 0};
}

class PngPathTest : public ct::test::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(ct::test::writeSheet(data_.path().string(), "dots.plist", "dots.png",
                                         {{PngPath::kDotPicture, 24, 24}}, dotPixel));
        ASSERT_TRUE(ct::SpriteFrameCache::instance().addSpriteFramesWithFile("dots.plist"));
        layer_ = ct::Node::create();
        scene()->addChild(layer_);
        segment_.create(layer_.get());
    }

    std::vector<int> shownDots() const {
        std::vector<int> shown;
        for (int i = 0; i < PngPath::kDots; ++i) {
            if (segment_.dots[std::size_t(i)]->isVisible()) shown.push_back(i);
        }
        return shown;
    }

    ct::RefPtr<ct::Node> layer_;
    PngPath segment_;
};

std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

TEST_F(PngPathTest, CreateMakesThirtyHiddenTaggedDotsOnTheLayer) {
    ASSERT_EQ(segment_.dots.size(), std::size_t(PngPath::kDots));
    EXPECT_EQ(layer_->childrenCount(), std::size_t(PngPath::kDots));
    for (ct::Sprite* dot : segment_.dots) {
        EXPECT_EQ(dot->parent(), layer_.get());
        EXPECT_EQ(dot->tag(), PngPath::kDotTag);
        EXPECT_FALSE(dot->isVisible());
        EXPECT_EQ(dot->spriteFrame(), ct::SpriteFrameCache::instance().findSpriteFrame(PngPath::kDotPicture));
    }
    EXPECT_FALSE(segment_.endsAtItem);
}

TEST_F(PngPathTest, LayoutPlacesDotsEveryTenUnitsWithALargeOneAtTheEnd) {
    struct Case {
        const char* name;
        Vec2 a, b;
        bool endsAtItem;
        int shown;       // dots 0 .. shown-1 visible
        Vec2 step;       // offset between dots
        Vec2 to;         // walking end after layout
        Vec2 lastPlace;  // where the large dot sits
    };
    const Case cases[] = {
        {"95 units right", {100, 100}, {195, 100}, false, 9, {10, 0}, {180, 100}, {180, 100}},
        {"7 units: one large dot on b", {100, 100}, {100, 107}, false, 1, {0, 0}, {100, 107}, {100, 107}},
        {"500 units up", {100, 50}, {100, 550}, false, 30, {0, 10}, {100, 340}, {100, 340}},
        {"500 units up to an item", {100, 50}, {100, 550}, true, 30, {0, 10}, {100, 550}, {100, 550}},
        {"100 units down-left", {300, 300}, {240, 220}, false, 10, {-6, -8}, {246, 228}, {246, 228}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        segment_.clean();
        segment_.endsAtItem = c.endsAtItem;
        segment_.setPos(c.a, c.b);
        EXPECT_EQ(segment_.from, c.a);
        EXPECT_EQ(shownDots(), range(0, c.shown - 1));
        EXPECT_EQ(segment_.lastDot, c.shown - 1);
        for (int i = 0; i < c.shown - 1; ++i) {
            const ct::Sprite* dot = segment_.dots[std::size_t(i)];
            EXPECT_NEAR(dot->position().x, c.a.x + c.step.x * float(i), 1e-3) << "dot " << i;
            EXPECT_NEAR(dot->position().y, c.a.y + c.step.y * float(i), 1e-3) << "dot " << i;
            EXPECT_FLOAT_EQ(dot->scale(), PngPath::kSmallScale) << "dot " << i;
        }
        const ct::Sprite* last = segment_.dots[std::size_t(c.shown - 1)];
        EXPECT_FLOAT_EQ(last->scale(), PngPath::kEndScale);
        EXPECT_NEAR(last->position().x, c.lastPlace.x, 1e-3);
        EXPECT_NEAR(last->position().y, c.lastPlace.y, 1e-3);
        EXPECT_NEAR(segment_.to.x, c.to.x, 1e-3);
        EXPECT_NEAR(segment_.to.y, c.to.y, 1e-3);
    }

    // A zero-length segment shows nothing and keeps its end; so does one that is not a number.
    for (const Vec2 b : {Vec2{120, 80}, Vec2{NAN, 80}}) {
        segment_.clean();
        segment_.setPos({120, 80}, {120, 80});
        segment_.to = {1, 2};
        segment_.Calculate({120, 80}, b);
        EXPECT_TRUE(shownDots().empty());
        EXPECT_EQ(segment_.to, Vec2(1, 2));
    }
}

TEST_F(PngPathTest, PassingADotHidesItAndEverySkippedDotBeforeIt) {
    segment_.setPos({0, 0}, {95, 0});  // dots 0..8 at x = 0, 10, ..., 80
    segment_.checkPos({11, 1});        // passes dot 1: dots 0 and 1 go
    EXPECT_EQ(shownDots(), range(2, 8));

    segment_.checkPos({52.9f, 0});  // within 3 of dot 5 while 2..4 still show: all of 0..5 go
    EXPECT_EQ(shownDots(), range(6, 8));

    segment_.checkPos({63, 0});  // exactly 3 away is not closer than 3
    segment_.checkPos({30, 0});  // on a dot already hidden
    EXPECT_EQ(shownDots(), range(6, 8));

    segment_.removeBigOne();  // the end dot becomes a joint
    EXPECT_FLOAT_EQ(segment_.dots[8]->scale(), PngPath::kSmallScale);

    segment_.endsAtItem = true;
    segment_.clean();
    EXPECT_TRUE(shownDots().empty());
    EXPECT_FALSE(segment_.endsAtItem);
}

TEST_F(PngPathTest, MissingDotPictureIsLoggedAndSegmentsStillWork) {
    ct::SpriteFrameCache::instance().removeAll();
    ct::LogCapture log;
    PngPath bare;
    bare.create(layer_.get());
    EXPECT_TRUE(log.contains(PngPath::kDotPicture));
    ASSERT_EQ(bare.dots.size(), std::size_t(PngPath::kDots));
    bare.setPos({0, 0}, {45, 0});
    EXPECT_EQ(bare.to, Vec2(30, 0));
    frames(1);
}

// The pool in a scrolled game layer over a floor picture.
class MarkerPoolTest : public PngPathTest {
  protected:
    void SetUp() override {
        PngPathTest::SetUp();
        ASSERT_TRUE(ct::test::writePng(data_.file("floor.png"), 64, 64, [](int, int) {
            return ct::Color4B{199, 154, 107, 255};
        }));
        ct::RefPtr<ct::Sprite> floor = ct::Sprite::create("floor.png");
        floor->setAnchorPoint({0, 0});
        floor->setScale(20);
        scene()->addChild(floor, -1);
        layer_->removeAllChildren();
        layer_->setPosition(-37, 12);  // scrolled
        map_.tileSize = 64;
        map_.width = 20;
        map_.height = 12;
        pool_.create(layer_.get(), MarkerPool::roomArea(map_));
    }

    // Counts screen pixels that differ by more than `tolerance` in any channel.
    int differingPixels(const ct::Image& a, const ct::Image& b, int tolerance) const {
        int count = 0;
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 960; ++x) {
                const ct::Color4B p = ct::test::pixelAt(a, x, y), q = ct::test::pixelAt(b, x, y);
                if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                    std::abs(p.b - q.b) > tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }

    void layOutSomeRoute() {
        // Clear of the screen's edges, where the renderer rounds clipped dots its own way.
        pool_[0]->setPos({60, 30}, {400, 300});
        pool_[1]->setPos(pool_[0]->to, {700, 100});
        pool_[0]->removeBigOne();
        pool_[2]->setPos({900, 600}, {905, 598});
    }

    TiledMap map_;
    MarkerPool pool_;
};

TEST_F(MarkerPoolTest, PoolHasThreeHundredSegmentsOnOneTaggedDotLayer) {
    EXPECT_EQ(MarkerPool::roomArea(map_), ct::Rect(-32, -32, 1280, 768));
    ASSERT_EQ(pool_.size(), MarkerPool::kSegments);
    ASSERT_TRUE(pool_.dots());
    EXPECT_EQ(pool_.dots()->parent(), layer_.get());
    EXPECT_EQ(pool_.dots()->tag(), PngPath::kDotTag);
    EXPECT_EQ(pool_.dots()->content()->childrenCount(), std::size_t(MarkerPool::kSegments * PngPath::kDots));
    EXPECT_EQ(pool_[299]->dots[29]->parent(), pool_.dots()->content());
    EXPECT_TRUE(pool_.dots()->caching());

    // A second level start replaces the pool and its layer.
    pool_.create(layer_.get(), MarkerPool::roomArea(map_));
    EXPECT_EQ(layer_->childrenCount(), 1u);
}

TEST_F(MarkerPoolTest, CacheRedrawsOnlyWhatChanged) {
    PathDots& dots = *pool_.dots();
    frames(1);
    const int start = dots.redraws();
    struct Step {
        const char* name;
        std::function<void()> change;
        int redraws;  // expected redraws over the next three frames
        int maxDots;  // at most this many dots drawn by the redraw
    };
    const Step steps[] = {
        {"nothing", [] {}, 0, 0},
        {"a route laid out", [&] { layOutSomeRoute(); }, 1, 100},
        {"a walker between dots",
         [&] {
             pool_[0]->checkPos({64, 33});
         },
         0, 0},
        {"a walker passing a dot",
         [&] {
             pool_[0]->checkPos({60, 30});
         },
         1, 3},
        {"a clean segment cleaned", [&] { pool_[5]->clean(); }, 0, 0},
        {"a zero-length segment",
         [&] {
             pool_[6]->setPos({5, 5}, {5, 5});
         },
         0, 0},
        {"the end dot shrunk", [&] { pool_[1]->removeBigOne(); }, 1, 3},
        {"all cleaned", [&] { pool_.cleanAll(); }, 1, 100},
        {"all cleaned again", [&] { pool_.cleanAll(); }, 0, 0},
    };
    int expected = start;
    for (const Step& s : steps) {
        s.change();
        frames(3);
        expected += s.redraws;
        EXPECT_EQ(dots.redraws(), expected) << s.name;
        if (s.redraws) {
            EXPECT_LE(dots.lastRedrawDots(), s.maxDots) << s.name;
        }
    }
}

TEST_F(MarkerPoolTest, CachedDotsLookLikeDotsDrawnOneByOne) {
    PathDots& dots = *pool_.dots();
    // A redraw of part of the cache may shift a pixel or two of a dot its edge cuts.
    auto compare = [&](const char* name, int mayDiffer) {
        SCOPED_TRACE(name);
        frames(1);  // through the cache, updated where it changed
        ct::Image cached;
        ASSERT_TRUE(ct::Director::instance().readScreen(cached));
        dots.setCaching(false);
        frames(1);
        ct::Image direct;
        ASSERT_TRUE(ct::Director::instance().readScreen(direct));
        dots.setCaching(true);
        EXPECT_LE(differingPixels(direct, cached, 6), mayDiffer);
    };
    layOutSomeRoute();
    compare("route laid out", 0);
    // The dots did show: a white centre on the floor.
    ct::Image shown;
    ASSERT_TRUE(ct::Director::instance().readScreen(shown));
    const Vec2 centre = pool_[0]->dots[10]->position() + layer_->position();
    EXPECT_EQ(ct::test::pixelAt(shown, int(centre.x), 639 - int(centre.y)),
              (ct::Color4B{255, 255, 255, 255}));

    frames(1);
    pool_[0]->checkPos(pool_[0]->dots[4]->position());  // partial redraws from here on
    pool_[4]->setPos({200, 60}, {180, 160});            // across the first segment
    pool_[1]->removeBigOne();
    compare("dots passed, a crossing segment, a shrunk end dot", 8);
    frames(1);
    pool_[4]->clean();
    compare("the crossing segment cleaned", 8);
    pool_[3]->setPos({-45, 300}, {-20, 300});  // the first dot pokes out of the room
    compare("a dot outside the room", 0);
    pool_[3]->clean();
    compare("back inside", 0);
}

}  // namespace
