/*
 * Checks which endpoint texts AutomationEndpoint::parse takes and which it refuses. The rows of
 * one table go through parse in turn. An accepted text is judged by what describe gives back, a
 * refused one by a word that the reason in why must hold.
 */
#include <gtest/gtest.h>

#include "app/AutomationEndpoint.hpp"

namespace ludo::app {
namespace {

TEST(AutomationEndpointTest, AcceptsStdioAndLoopbackTcpOnly) {
    struct Case {
        const char* text;
        bool accepted;
        const char* described; // when accepted
        const char* whyHas;    // when refused
    };
    const Case cases[] = {
        {"stdio", true, "stdio", ""},
        {"tcp:127.0.0.1:7777", true, "tcp:127.0.0.1:7777", ""},
        {"tcp:127.0.0.2:0", true, "tcp:127.0.0.2:0", ""},
        {"tcp:localhost:65535", true, "tcp:127.0.0.1:65535", ""},
        {"tcp:[::1]:9000", true, "tcp:[::1]:9000", ""},
        {"tcp:0.0.0.0:7777", false, "", "only loopback"},
        {"tcp:10.0.0.5:7777", false, "", "only loopback"},
        {"tcp:[::]:7777", false, "", "only loopback"},
        {"tcp:example.com:7777", false, "", "numeric"},
        {"tcp:127.0.0.1:65536", false, "", "port"},
        {"tcp:127.0.0.1:", false, "", "port"},
        {"tcp:127.0.0.1:12ab", false, "", "port"},
        {"tcp:127.0.0.1", false, "", "expected"},
        {"tcp", false, "", "expected"},
        {"STDIO", false, "", "expected"},
        {"", false, "", "expected"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto ep = AutomationEndpoint::parse(c.text, why);
        EXPECT_EQ(ep.has_value(), c.accepted) << c.text;
        if (ep)
            EXPECT_EQ(ep->describe(), c.described) << c.text;
        else
            EXPECT_NE(why.find(c.whyHas), std::string::npos) << c.text << ": " << why;
    }
}

} // namespace
} // namespace ludo::app
