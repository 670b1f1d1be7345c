// Batched copies of one picture, clipping and clearing part of a target: each must give
// the pixels the one-quad-at-a-time drawing gives.
#include <algorithm>
#include <functional>

#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

// A node that draws whatever the test asks for, with its own transform.
class DrawNode : public Node {
  public:
    // The node keeps its own copy of the function, but a function written with [&] still points at
    // the caller's locals. It must not be drawn after those are gone: frameOf draws it within the
    // call, and the next frameOf removes it.
    static RefPtr<DrawNode> create(std::function<void(Renderer&, const Affine&)> fn) {
        RefPtr<DrawNode> node(new DrawNode());
        node->fn_ = std::move(fn);
        return node;
    }

  protected:
    // The last argument is dropped, so each test function gives the renderer its own opacity.
    void draw(Renderer& renderer, const Affine& transform, std::uint8_t) override {
        fn_(renderer, transform);
    }

  private:
    std::function<void(Renderer&, const Affine&)> fn_;
};

class QuadBatch : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // 12 x 12: red left half, blue right half, a green top row and soft corners.
        ASSERT_TRUE(writePng(data_.file("tile.png"), 12, 12, [](int x, int y) -> Color4B {
            // The corners come first because two of them also lie on the green row. Their alpha of
            // 100 makes the result depend on blending, which opaque pixels alone would not show.
            if ((x == 0 || x == 11) && (y == 0 || y == 11)) return {255, 255, 255, 100};
            if (y == 0) return {0, 255, 0, 255};
            return x < 6 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
        }));
        texture_ = TextureCache::instance().addImage("tile.png");
        ASSERT_TRUE(texture_);
    }

    // Gives its picture through out because ASSERT_TRUE needs a function that returns void. A
    // failed read ends only this helper, not the test that called it.
    void frameOf(RefPtr<DrawNode> node, Image& out) {
        scene()->removeAllChildren();
        scene()->addChild(node);
        frames(1);
        ASSERT_TRUE(Director::instance().readScreen(out));
    }

    Texture* texture_ = nullptr;
};

TEST_F(QuadBatch, BatchedCopiesMatchSingleQuads) {
    const QuadSource source{{0, 0, 12, 12}, false};
    // Same size, shrunk to a third at a fractional position, stretched unevenly, and crossing the
    // edges: the last runs from x -5 to 7 and from y 630 to 642, past a height of 640.
    const std::vector<Rect> rects = {
        {10, 10, 12, 12}, {40.5f, 20.25f, 4, 4}, {100, 300, 30, 18}, {-5, 630, 12, 12}};
    struct Case {
        const char* name;
        Affine layer;
    };
    const Case cases[] = {
        {"plain", Affine::identity()},
        {"moved and scaled", Affine{1.5f, 0, 0, 1.5f, 33.25f, -7}},
        {"mirrored top to bottom", Affine{1, 0, 0, -1, 0, 640}},
        {"turned: falls back to single quads", Affine{0, -1, 1, 0, 0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image one, batched;
        frameOf(DrawNode::create([&](Renderer& r, const Affine& t) {
                    for (const Rect& rect : rects) {
                        // Here the rectangle's origin goes into the transform, while drawQuads
                        // takes it inside the rectangle. The translation stands last so that the
                        // layer scales it too: in the second case origin (10, 10) lands at 1.5 *
                        // 10 + 33.25 = 48.25 and 1.5 * 10 - 7 = 8.
                        r.drawQuad(*texture_, source, rect.size,
                                   t * c.layer * Affine::translation(rect.origin.x, rect.origin.y),
                                   {255, 200, 200}, 180, false, false);
                    }
                }),
                one);
        frameOf(DrawNode::create([&](Renderer& r, const Affine& t) {
                    r.drawQuads(*texture_, source, rects, t * c.layer, {255, 200, 200}, 180);
                }),
                batched);
        EXPECT_EQ(differingPixels(one, batched), 0);
        int drawn = 0;  // pixels that are not the cleared black
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 960; ++x) drawn += !(pixelAt(batched, x, y) == Color4B{0, 0, 0, 255});
        }
        // Two blank frames would also be equal, so enough must be drawn. In the plain case the 30
        // x 18 rectangle alone covers 540 pixels.
        EXPECT_GT(drawn, 400);
    }
}

TEST_F(QuadBatch, ClipLimitsDrawingAndClearRectReplacesPixels) {
    RefPtr<RenderTexture> target = RenderTexture::create(64, 32);
    ASSERT_TRUE(target);
    Renderer& r = *Director::instance().renderer();
    target->begin();
    target->clear({10, 20, 30, 255});
    r.clearRect({4, 4, 8, 6}, {200, 100, 50, 0});  // alpha 0 kept: not blended away
    // The clip spans x 32 to 48 and the picture x 26 to 38, so its red half is cut off and only
    // blue columns remain.
    r.setClip({32, 0, 16, 32});
    r.drawQuads(*texture_, {{0, 0, 12, 12}, false}, std::vector<Rect>{{26, 10, 12, 12}}, Affine::identity(),
                {255, 255, 255}, 255);
    r.clearClip();
    // This copy lies wholly outside the old clip and shows only if clearClip took effect.
    r.drawQuads(*texture_, {{0, 0, 12, 12}, false}, std::vector<Rect>{{50, 10, 12, 12}}, Affine::identity(),
                {255, 255, 255}, 255);
    target->end();

    Image pixels;
    ASSERT_TRUE(target->readPixels(pixels));  // first row is the top (design y 31)
    // Design y 5 is row 31 - 5 = 26. The cleared rectangle ends at x 12, so x 13 must keep the
    // first clear colour.
    EXPECT_EQ(pixelAt(pixels, 5, 31 - 5), (Color4B{200, 100, 50, 0}));
    EXPECT_EQ(pixelAt(pixels, 13, 31 - 5), (Color4B{10, 20, 30, 255}));
    EXPECT_EQ(pixelAt(pixels, 28, 31 - 15), (Color4B{10, 20, 30, 255}));  // left of the clip
    EXPECT_EQ(pixelAt(pixels, 34, 31 - 15), (Color4B{0, 0, 255, 255}));   // inside it
    EXPECT_EQ(pixelAt(pixels, 52, 31 - 15), (Color4B{255, 0, 0, 255}));   // after clearing it
}

// Translucent fills of touching rectangles at a fractional scale and offset: every pixel of
// their union is blended exactly once (no darker line where two overlap, no gap between them),
// and nothing outside is touched.
TEST_F(QuadBatch, FilledPartsBlendEachPixelOnce) {
    RefPtr<RenderTexture> target = RenderTexture::create(64, 32);
    ASSERT_TRUE(target);
    Renderer& r = *Director::instance().renderer();
    const std::vector<Rect> parts = {{1.3f, 2, 5.1f, 10}, {6.4f, 2, 3.3f, 10}, {1.3f, 12, 8.4f, 6.7f}};
    target->begin();
    target->clear({200, 200, 200, 255});
    r.fillParts(parts, Affine::translation(0.4f, 0.3f) * Affine::scaling(2.7f, 1.3f), {0, 0, 100, 128});
    target->end();

    Image pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    const Color4B bare = pixelAt(pixels, 60, 2);
    EXPECT_EQ(bare, (Color4B{200, 200, 200, 255}));
    const Color4B once = pixelAt(pixels, 8, 31 - 5);
    EXPECT_NE(once, bare);
    // The union is one rectangle: every pixel of the box around the filled ones is filled once.
    int x0 = 64, x1 = -1, y0 = 32, y1 = -1;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (pixelAt(pixels, x, y) == bare) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) EXPECT_EQ(pixelAt(pixels, x, y), once) << "pixel " << x << ", " << y;
    }
    EXPECT_NEAR(x1 - x0 + 1, 8.4 * 2.7, 1);
    EXPECT_NEAR(y1 - y0 + 1, 16.7 * 1.3, 1);
}

}  // namespace
}  // namespace ct::test
