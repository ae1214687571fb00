// In-match chat over the real hub and a scripted game server: who sees bubbles, pulses and flights,
// and what the chat panel sends.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/InputField.hpp"
#include "match/ChatEmojiView.hpp"
#include "scenes/MatchFixture.hpp"

namespace {

using ludo::match::ChatEmojiView;
using ludo::match::PlayerView;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using Constants = LudoGame::Constants;
namespace json = boost::json;

// Sends chat messages from a scripted peer through the hub to a four-seat board and checks which
// seats react, then works the chat panel by clicks and reads what reaches the peer. A test case
// greets, joins as one viewer, seats the players and only then delivers chat, since the seats are
// looked up by user name. The views are reached through static instances of the running program,
// so the table-driven tests restart it between cases. In these messages type 0 is a phrase shown
// as a bubble and type 1 is an emoji.
json::object chat(const std::string& from, const std::string& to, int type, const std::string& message) {
    return json::object{
        {"MESSAGE", message}, {"ROOM_NAME", "room-7"}, {"from", from}, {"to", to}, {"type", type}};
}

// Measures in the x-y plane and leaves z out, so a difference in depth does not count.
float distance(ludo::engine::Vec3 a, ludo::engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class MatchChatTest : public MatchFixture {
protected:
    // The board has no named seats before this refresh, so it must follow joinAs and come before
    // seatOf. A category of 1 is what the panel test uses for a private table.
    void seatFour(ScriptedPeer& peer, int category = 0) {
        deliver(peer, "UPDATE_PLAYER_EVENT",
                refresh({{"alice", 0}, {"bob", 1}, {"carol", 2}, {"dave", 3}}, false, category));
    }
    // The name must be one that seatFour has seated, because the lookup result is dereferenced
    // directly. The reference is good until restartProgram destroys the board.
    PlayerView& seatOf(const std::string& user) { return *board().seatOf(user); }
    // Looks at all four seats, so a bubble on the wrong seat is caught as well as one on the
    // sender's.
    bool anyBubble() {
        for (int i = 0; i < 4; ++i)
            if (seat(i).chatTextShowImage->activeSelf()) return true;
        return false;
    }
    bool anyEmoji() {
        for (int i = 0; i < 4; ++i)
            if (seat(i).emojiImage->gameObject().activeSelf()) return true;
        return false;
    }
};

// Runs each message once per viewer, 7 cases by 3 viewers, with a fresh program each time. Dave is
// seated but is not used as a viewer.
TEST_F(MatchChatTest, WhoSeesWhat) {
    struct Case {
        const char* name;
        json::object message;
        const char* shownOn; // sender's seat, or "" for nothing anywhere
        bool bubble;
        bool flightTo;                    // an emoji flying to bob's avatar
        std::vector<std::string> viewers; // who sees it
    };
    // A message to another seated player is seen by the two of them, while one to oneself or to a
    // name not at the table is seen by all three viewers. An emoji name the client does not know
    // shows nothing, even to its sender.
    const std::vector<Case> cases{
        {"emoji A to B", chat("alice", "bob", 1, "smile"), "alice", false, true, {"alice", "bob"}},
        {"phrase A to B", chat("alice", "bob", 0, "Good luck!"), "alice", true, false, {"alice", "bob"}},
        {"phrase to oneself",
         chat("carol", "carol", 0, "Hello!"),
         "carol",
         true,
         false,
         {"alice", "bob", "carol"}},
        {"emoji to oneself",
         chat("carol", "carol", 1, "wink"),
         "carol",
         false,
         false,
         {"alice", "bob", "carol"}},
        {"phrase to nobody here", chat("bob", "zed", 0, "Hi"), "bob", true, false, {"alice", "bob", "carol"}},
        {"unknown emoji", chat("alice", "alice", 1, "unicorn"), "", false, false, {}},
        {"unknown emoji A to B", chat("alice", "bob", 1, "unicorn"), "", false, false, {}},
    };
    for (const auto& c : cases) {
        for (const std::string viewer : {"alice", "bob", "carol"}) {
            SCOPED_TRACE(std::string(c.name) + ", seen by " + viewer);
            ScriptedPeer peer(greetingPeer());
            joinAs(peer, viewer);
            seatFour(peer);
            deliver(peer, "ChatRequest", c.message);
            const bool sees = std::find(c.viewers.begin(), c.viewers.end(), viewer) != c.viewers.end();
            // Deliver has already waited for the hub to raise the message, so finding nothing here
            // does not just mean that it had yet to arrive. This branch skips the end of the loop
            // and therefore restarts the program itself.
            if (!sees) {
                EXPECT_FALSE(anyBubble());
                EXPECT_FALSE(anyEmoji());
                restartProgram();
                continue;
            }
            // Reached only when the viewer should see something, so the empty shownOn of the
            // unknown emoji cases is not looked up.
            PlayerView& sender = seatOf(c.shownOn);
            auto& emoji = sender.emojiImage->gameObject();
            if (c.bubble) {
                ASSERT_TRUE(sender.chatTextShowImage->activeSelf());
                EXPECT_EQ(sender.chatText->text, json::value_to<std::string>(c.message.at("MESSAGE")));
                EXPECT_FALSE(anyEmoji());
                // The targets given to runUntilTime count from startTime_, hence the subtraction.
                // The bubble must still be up 5.3 seconds after t0 and gone by 5.8.
                const double t0 = now();
                runUntilTime(t0 - startTime_ + 5.3);
                EXPECT_TRUE(sender.chatTextShowImage->activeSelf());
                runUntilTime(t0 - startTime_ + 5.8);
                EXPECT_FALSE(sender.chatTextShowImage->activeSelf());
            } else {
                ASSERT_TRUE(emoji.activeSelf());
                EXPECT_EQ(sender.emojiImage->sprite->name,
                          "Emoji/" + json::value_to<std::string>(c.message.at("MESSAGE")));
                EXPECT_FALSE(anyBubble());
                const double t0 = now();
                if (c.flightTo) {
                    // By 1.05 seconds the flight must have ended within one unit of bob's picture.
                    // The emoji may then stay there for a while, but must be hidden by 1.0 + 1.8 +
                    // 0.1 = 2.9 seconds.
                    runUntilTime(t0 - startTime_ + 1.05);
                    EXPECT_LT(distance(emoji.transform().position(),
                                       seatOf("bob").PlayerImage->transform().position()),
                              1.0f);
                    runUntilTime(t0 - startTime_ + 1.0 + 1.8 + 0.1);
                } else {
                    // Without a flight the emoji pulses in place: its scale is past 1.3 at 0.3
                    // seconds and it is hidden by 1.9.
                    runUntilTime(t0 - startTime_ + 0.3);
                    EXPECT_GT(emoji.transform().localScale.x, 1.3f);
                    runUntilTime(t0 - startTime_ + 1.9);
                }
                EXPECT_FALSE(emoji.activeSelf());
                // Once hidden, the emoji must be back at the sender's seat, also after a flight to
                // bob.
                EXPECT_LT(distance(emoji.transform().position(), sender.transform().position()), 1.0f);
            }
            // The references to the sender and its emoji end here. The engine goes before the
            // peer, which lives until the end of the iteration.
            restartProgram();
        }
    }
}

TEST_F(MatchChatTest, ASecondPhraseReplacesTheFirst) {
    ScriptedPeer peer(greetingPeer());
    joinAs(peer, "alice");
    seatFour(peer);
    deliver(peer, "ChatRequest", chat("bob", "bob", 0, "First"));
    // The second phrase comes 4 seconds into the first, and the last check is 3 seconds later.
    // That is 7 seconds after the first phrase, past its end, but only 3 into the second.
    runUntilTime(now() - startTime_ + 4.0);
    deliver(peer, "ChatRequest", chat("bob", "bob", 0, "Second"));
    EXPECT_EQ(seatOf("bob").chatText->text, "Second");
    // Restarted: still up past the first one's end.
    runUntilTime(now() - startTime_ + 3.0);
    EXPECT_TRUE(seatOf("bob").chatTextShowImage->activeSelf());
}

// Opens the panel from bob's seat, sends one message by each of three ways, and checks the request
// and the closing.
TEST_F(MatchChatTest, ThePanelSendsToItsSeatAndClosesOnAnyAnswer) {
    struct Case {
        const char* name;
        bool privateTable;
        const char* page;   // tab to open first
        const char* button; // path under the panel's popUp
        int type;
        std::string message;
    };
    const std::vector<Case> cases{
        {"phrase", false, nullptr, "chatPopUp/Phrase1", 0, "Good luck!"},
        {"emoji", false, "emojiButton", "emojiPopUp/Emoji_wink", 1, "wink"},
        {"typed", true, nullptr, "writeChatPanel/sendButton", 0, "see you"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(greetingPeer());
        joinAs(peer, "alice");
        seatFour(peer, c.privateTable ? 1 : 0);
        auto& view = *ChatEmojiView::instance;
        // The field for typed text is offered at the private table only.
        EXPECT_EQ(view.writeChatPanel->activeSelf(), c.privateTable);
        // Bob's gift button addresses bob.
        ASSERT_TRUE(click(&seatOf("bob").gift->gameObject()));
        ASSERT_TRUE(view.gameObject().activeSelf());
        EXPECT_EQ(view.pv, &seatOf("bob"));
        auto* popUp = view.gameObject().find("popUp");
        // The phrase case opens no tab, so it relies on the phrase page being the one first shown.
        if (c.page) {
            ASSERT_TRUE(click(popUp->find(c.page)));
            EXPECT_TRUE(view.emojiPopUp->activeSelf());
            EXPECT_FALSE(view.chatPopUp->activeSelf());
        }
        if (c.privateTable) view.message->setText(c.message);
        ASSERT_TRUE(click(popUp->find(c.button)));
        auto sent = nextRequest(peer, Constants::Request::ChatRequest);
        ASSERT_TRUE(sent);
        // Compares text, so the order of the keys matters as well as their values. The emoji case
        // expects {"to":"bob","type":1,"MESSAGE":"wink","ROOM_NAME":"room-7"} somewhere inside the
        // request.
        const std::string order = "{\"to\":\"bob\",\"type\":" + std::to_string(c.type) + ",\"MESSAGE\":\"" +
                                  c.message + "\",\"ROOM_NAME\":\"room-7\"}";
        EXPECT_NE(sent->plain.find(order), std::string::npos) << sent->plain;
        // Sending alone leaves the panel open; it is an incoming chat message that closes it.
        EXPECT_TRUE(view.gameObject().activeSelf());
        // Somebody else's message is an answer too: the panel closes.
        deliver(peer, "ChatRequest", chat("carol", "dave", 0, "psst"));
        EXPECT_FALSE(view.gameObject().activeSelf());
        restartProgram();
    }
}

} // namespace
