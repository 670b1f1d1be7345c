// Owning handles: a bare pointer never turns into an owner, or an owner into a bare pointer,
// without saying so, and handing a reference around keeps the count right.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

using ct::Node;
using ct::RefPtr;

static_assert(!std::is_convertible_v<Node*, RefPtr<Node>>,
              "a bare pointer must not become an owner silently");
static_assert(!std::is_convertible_v<RefPtr<Node>, Node*>,
              "an owner must not decay to a bare pointer silently");
static_assert(std::is_constructible_v<RefPtr<Node>, Node*>, "taking ownership is spelled out");
static_assert(std::is_convertible_v<RefPtr<ct::Sprite>, RefPtr<Node>>, "owners convert along the class tree");

TEST(RefPtr, CountsFollowCopiesResetsAndChildren) {
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> child = Node::create();
    EXPECT_EQ(child->referenceCount(), 1);
    {
        RefPtr<Node> copy = child;
        EXPECT_EQ(child->referenceCount(), 2);
        copy.reset();
        EXPECT_FALSE(copy);
    }
    parent->addChild(child);
    EXPECT_EQ(child->referenceCount(), 2);
    RefPtr<Node> again;
    again.reset(child.get());
    EXPECT_EQ(again, child);
    EXPECT_EQ(child->referenceCount(), 3);
    parent->removeChild(child.get());
    again.reset();
    EXPECT_EQ(child->referenceCount(), 1);
}
