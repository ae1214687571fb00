/*
 * Pins down the JSON containers that carry message parameters: their exact text, lenient reading,
 * sharing, and the bounds on what is parsed or written. A PvObject or PvArray acts as a handle to
 * a node, so putting one into another links the two, while GetPvArray hands out a separate copy.
 * Because links can be made in any order, puts that would close a loop are refused and writing
 * stops at a fixed depth. Parsing has its own limits on nesting and on the number of values.
 */
#include "net/PvObject.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <boost/json/object.hpp>
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "net/PvArray.hpp"
#include "net/PvEvent.hpp"
#include "net/PvNode.hpp"

namespace ludo::net {
namespace {

namespace json = boost::json;

TEST(PvObjectTest, EmptyObjectIsBraces) {
    EXPECT_EQ(PvObject().ToString(), "{}");
    EXPECT_EQ(PvArray().ToString(), "[]");
    EXPECT_EQ(PvEvent().Data().ToString(), "{}");
}

TEST(PvObjectTest, MembersKeepInsertionOrderAndAreCompact) {
    PvObject o;
    o.PutUtfString("ROOM_NAME", "12");
    o.PutInt("DICE", 6);
    o.PutDouble("ENTRY", 2.5);
    o.PutUtfString("A", "quote \" and \\ and \n");
    // Doubles are written with an exponent, so 2.5 becomes 2.5E0, while integers stay plain.
    // Comparisons on the text have to allow for that.
    EXPECT_EQ(o.ToString(), R"({"ROOM_NAME":"12","DICE":6,"ENTRY":2.5E0,"A":"quote \" and \\ and \n"})");
    // Replacing a member keeps its place.
    o.PutInt("ROOM_NAME", 7);
    // rfind with position 0 can match only at the start, so this is a prefix test: the new value
    // stands where the old one stood.
    EXPECT_EQ(o.ToString().rfind(R"({"ROOM_NAME":7,"DICE":6)", 0), 0u);
}

TEST(PvObjectTest, MissingKeysGiveZeroAndEmptyText) {
    const PvObject o(R"({"a":1})");
    EXPECT_EQ(o.GetInt("missing"), 0);
    EXPECT_EQ(o.GetUtfString("missing"), "");
    EXPECT_EQ(o.GetPvArray("missing").ToString(), "[]");
    EXPECT_EQ(o.GetDouble("missing"), 0.0);
}

// Whatever cannot be read as a 32-bit integer gives 0. 4294967296 is one past the unsigned 32-bit
// range, 7.9 loses its fraction and gives 7, "15" is read as a number but "15x" is not, and true
// counts as 1. The lowest int, -2147483648, still fits.
TEST(PvObjectTest, GetIntReadsWhatFitsInThirtyTwoBits) {
    const PvObject o(
        R"({"i":-42,"big":4294967296,"d":7.9,"s":"15","bad":"15x","t":true,"n":null,"o":{},"neg":-2147483648})");
    const std::pair<const char*, int> cases[] = {
        {"i", -42}, {"big", 0}, {"d", 7},
        {"s", 15},  {"bad", 0}, {"t", 1},
        {"n", 0},   {"o", 0},   {"neg", std::numeric_limits<int>::min()}};
    for (auto [key, want] : cases)
        EXPECT_EQ(o.GetInt(key), want) << key;
    // Values that are not strings come back as their JSON text, except null, which gives the empty
    // text.
    EXPECT_EQ(o.GetUtfString("i"), "-42");
    EXPECT_EQ(o.GetUtfString("s"), "15");
    EXPECT_EQ(o.GetUtfString("o"), "{}");
    EXPECT_EQ(o.GetUtfString("n"), "");
}

TEST(PvObjectTest, NestedObjectsAndArraysAreSharedNotCopied) {
    PvObject inner;
    PvArray list;
    PvObject outer;
    outer.PutPvObject("PARAM", inner);
    outer.PutPvArray("LIST", list);
    // Filled only after it was put into outer, and still visible there: the put keeps a link to
    // the same node.
    inner.PutUtfString("k", "v");
    PvObject element;
    list.PutPvObject(element);
    element.PutInt("x", 1);
    EXPECT_EQ(outer.ToString(), R"({"PARAM":{"k":"v"},"LIST":[{"x":1}]})");
    EXPECT_EQ(outer.toJson().at("PARAM").at("k").as_string(), "v");
    EXPECT_EQ(outer.GetPvObject("PARAM").GetUtfString("k"), "v");
}

TEST(PvObjectTest, GetPvArrayReturnsACopy) {
    PvObject o(R"({"rooms":[{"id":1}]})");
    PvArray copy = o.GetPvArray("rooms");
    copy.PutPvObject(PvObject(R"({"id":2})"));
    EXPECT_EQ(copy.ToString(), R"([{"id":1},{"id":2}])");
    EXPECT_EQ(o.ToString(), R"({"rooms":[{"id":1}]})");
    // Also for an array that was put by reference.
    PvArray shared;
    PvObject p;
    p.PutPvArray("a", shared);
    PvArray c2 = p.GetPvArray("a");
    c2.PutPvObject(PvObject());
    EXPECT_EQ(p.ToString(), R"({"a":[]})");
}

// A loop would have no finite text, so the put that would close it leaves its target unchanged.
// Loops are found across several links and through arrays as well, and the harmless put of the
// empty list in between still goes through.
TEST(PvObjectTest, PutsThatWouldMakeACycleAreRefused) {
    PvObject a;
    a.PutPvObject("self", a);
    EXPECT_EQ(a.ToString(), "{}");
    PvObject b;
    a.PutPvObject("b", b);
    b.PutPvObject("a", a); // a -> b -> a
    PvArray list;
    b.PutPvArray("list", list);
    list.PutPvObject(a); // a -> b -> list -> a
    EXPECT_EQ(a.ToString(), R"({"b":{"list":[]}})");
}

TEST(PvObjectTest, DeepChainsAreWrittenWithBoundedDepth) {
    PvObject root;
    // A second handle to the root node. Assigning to it in the loop moves the handle on to the
    // next node and leaves the node it pointed to as it was, which is how the chain grows.
    PvObject at = root;
    for (int i = 0; i < PvNode::kMaxDepth + 5; ++i) {
        PvObject next;
        at.PutPvObject("n", next);
        at = next;
    }
    const std::string text = root.ToString();
    std::size_t levels = 0;
    for (auto p = text.find("\"n\""); p != std::string::npos; p = text.find("\"n\"", p + 1))
        ++levels;
    // The chain is longer than the writer will follow, so the last member written gets null as its
    // value. With a maximum depth of 2 the text would be {"n":{"n":{"n":null}}}: three keys and
    // three closing braces.
    EXPECT_EQ(levels, static_cast<std::size_t>(PvNode::kMaxDepth) + 1);
    EXPECT_TRUE(text.ends_with("null" + std::string(PvNode::kMaxDepth + 1, '}')));
}

TEST(PvObjectTest, ParsingRefusesBadTextAndDeepNesting) {
    EXPECT_FALSE(PvObject::tryParse("").has_value());
    EXPECT_FALSE(PvObject::tryParse("[1,2]").has_value());
    EXPECT_FALSE(PvObject::tryParse("{\"a\":").has_value());
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    EXPECT_FALSE(PvObject::tryParse("{\"a\":" + deep + "}").has_value());
    EXPECT_TRUE(PvObject::tryParse(R"({"a":[[[1]]]})").has_value());
    // The constructors have no way to report refused text and fall back to an empty container. Use
    // tryParse where the difference matters.
    EXPECT_EQ(PvObject("not json").ToString(), "{}");
    EXPECT_EQ(PvArray("{}").ToString(), "[]");
}

TEST(PvObjectTest, ParsingCountsEveryValueAndStopsPastTheBound) {
    // {"a":[1,"x",null],"b":{}}: the outer object, the list, its three entries and the inner object.
    const std::string text = R"({"a":[1,"x",null],"b":{}})";
    EXPECT_TRUE(PvNode::parse(text, nullptr, 6).has_value());
    std::string why;
    EXPECT_FALSE(PvNode::parse(text, &why, 5).has_value());
    EXPECT_EQ(why, "more than 5 values");
    // The default bound holds for every parse of outside text.
    std::string many = "[0"; // the list and kMaxElements - 1 entries: exactly the bound
    // Starts at 2 because "[0" already counts as two values, the list and its first entry. With a
    // bound of 5 the loop would add three more entries and reach 5.
    for (std::size_t i = 2; i < PvNode::kMaxElements; ++i)
        many += ",0";
    EXPECT_TRUE(PvArray::tryParse(many + "]").has_value());
    EXPECT_FALSE(PvArray::tryParse(many + ",0]").has_value());
}

TEST(PvObjectTest, NumbersThatAreNotFiniteNeverReachTheText) {
    struct LogCount {
        int lines = 0;
        LogCount() {
            engine::Log::setHook([this](engine::LogLevel, std::string_view) { ++lines; });
        }
        // The hook is one global slot and holds a pointer to this object, so it must be cleared
        // here, and two of these must not be alive at once.
        ~LogCount() { engine::Log::setHook(nullptr); }
    };
    struct Case {
        const char* in;
        const char* out;
        int lines; // one per parsed text that held any
    };
    // 1e400 is beyond the largest double, about 1.8e308, and becomes null wherever it is nested.
    // The same digits inside a string are left alone. A number too small for a double becomes 0,
    // and a long integer is rounded to a double; neither is logged.
    const Case parsed[] = {
        {R"({"a":1e400})", R"({"a":null})", 1},
        {R"({"a":-1e400,"b":"1e400","c":1e308})", R"({"a":null,"b":"1e400","c":1E308})", 1},
        {R"({"list":[1,1e99999,{"deep":-1E400}],"n":2})", R"({"list":[1,null,{"deep":null}],"n":2})", 1},
        {R"({"tiny":1e-400,"big":123456789012345678901234567890})",
         R"({"tiny":0E0,"big":1.2345678901234568E29})", 0},
    };
    for (const auto& c : parsed) {
        LogCount log;
        const PvObject o(c.in);
        EXPECT_EQ(o.ToString(), c.out) << c.in;
        EXPECT_EQ(log.lines, c.lines) << c.in;
    }
    // Put by the program or wrapped from a value: written as null, never as a bare word.
    LogCount log;
    PvObject p;
    p.PutDouble("inf", std::numeric_limits<double>::infinity());
    p.PutDouble("nan", std::nan(""));
    p.PutDouble("ok", 0.5);
    EXPECT_EQ(p.ToString(), R"({"inf":null,"nan":null,"ok":5E-1})");
    json::object raw;
    raw["x"] = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(PvObject::fromJson(raw).ToString(), R"({"x":null})");
    EXPECT_EQ(log.lines, 3);
}

TEST(PvObjectTest, EventCarriesTheCallbackNames) {
    const std::string_view names[] = {
        PvEvent::LOGIN,           PvEvent::LOGIN_ERROR,      PvEvent::REGISTER,
        PvEvent::REGISTER_ERROR,  PvEvent::LOGOUT,           PvEvent::CONNECTION,
        PvEvent::CONNECTION_LOST, PvEvent::CONNECTION_RETRY, PvEvent::CONNECTION_RESUME,
        PvEvent::PING_PONG,       PvEvent::ROOM_JOIN,        PvEvent::ROOM_LEAVE,
        PvEvent::RESPONSE};
    const char* expected[] = {
        "LOGIN",      "LOGIN_ERROR",     "REGISTER",         "REGISTER_ERROR",    "LOGOUT",
        "CONNECTION", "CONNECTION_LOST", "CONNECTION_RETRY", "CONNECTION_RESUME", "PING_PONG",
        "ROOM_JOIN",  "ROOM_LEAVE",      "RESPONSE"};
    // The two lists are compared by position, so a new name has to go into the same place in both.
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(names[i], expected[i]);
    PvEvent e(R"({"MESSAGE":"Connection Lost"})");
    e.Command = "_connection_lost";
    EXPECT_EQ(e.Data().GetUtfString("MESSAGE"), "Connection Lost");
}

} // namespace
} // namespace ludo::net
