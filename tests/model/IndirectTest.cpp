/*
 * Checks Indirect through a Node that holds an Indirect of its own type: empty at first, filled by
 * emplace, emptied by reset, and copied with the whole chain behind it.
 */
#include "model/Indirect.hpp"

#include <string>

#include <gtest/gtest.h>

using Ludo::model::Indirect;

namespace {

struct Node {
    std::string name;
    Indirect<Node> next;
};

TEST(IndirectTest, StartsEmptyAndHoldsAfterEmplace) {
    Indirect<Node> n;
    EXPECT_FALSE(n);
    EXPECT_EQ(n.get(), nullptr);
    n.emplace().name = "a";
    ASSERT_TRUE(n);
    EXPECT_EQ(n->name, "a");
    n.reset();
    EXPECT_FALSE(n.has_value());
}

TEST(IndirectTest, CopiesAreDeep) {
    Node a;
    a.name = "a";
    a.next.emplace().name = "b";
    a.next->next.emplace().name = "c";

    Node copy = a;
    copy.next->name = "B";
    copy.next->next->name = "C";
    EXPECT_EQ(a.next->name, "b");
    EXPECT_EQ(a.next->next->name, "c");
    EXPECT_NE(copy.next.get(), a.next.get());

    Node assigned;
    assigned = a;
    // Emptying the source shows that the assigned node has a chain of its own: b and c must still
    // be there.
    a.next.reset();
    ASSERT_TRUE(assigned.next);
    EXPECT_EQ(assigned.next->next->name, "c");

    Node moved = std::move(assigned);
    ASSERT_TRUE(moved.next);
    EXPECT_EQ(moved.next->name, "b");
}

} // namespace
