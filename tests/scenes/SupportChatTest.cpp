// The support chat in the real lobby scene, with a scripted game-server peer: the bubbles and their
// layout rules, what is no message, the scroll to the newest, sending, and the bottom banner.
#include "lobby/SupportChatView.hpp"

#include <array>
#include <string>
#include <vector>

#include "LobbyScreensFixture.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "frontend/headless/HeadlessAdService.hpp"
#include "lobby/ChatBox.hpp"
#include "net/PvServer.hpp"
#include "services/AdManager.hpp"

namespace {

using ludo::lobby::ChatBox;
using ludo::lobby::SupportChatView;
namespace json = boost::json;

// Both paths are looked up from the scene's root, so renaming an object on the way breaks the
// lookup.
constexpr const char* kInput = "SupportChatView/InputBar/messageIF";
constexpr const char* kSend = "SupportChatView/InputBar/sendButton";

// Builds one entry in the server's form. Id 7 is the signed-in player: from 7 gives toUser 0 and
// support false, while from 0 gives toUser 7 and support true.
json::object chat(int id, int from, const std::string& message) {
    return {{"id", id},
            {"message", message},
            {"fromUser", {{"id", from}}},
            {"toUser", {{"id", from == 7 ? 0 : 7}}},
            {"isRead", true},
            {"support", from != 7},
            {"createdAt", "2026-12-24T18:30:05"}};
}

// The tests open the chat by tapping through the settings, then let the peer speak through
// history() and pushed(). Both return once the hub has raised the matching event, so the bubbles
// can be read after them.
class SupportChatTest : public ludo::testsupport::LobbyScreensFixture {
protected:
    SupportChatView& view() { return *SupportChatView::instance; }
    // Children marked for destruction are still listed in the container, so they are skipped.
    // Otherwise bubbles of an earlier opening could be counted.
    std::vector<ChatBox*> bubbles() {
        std::vector<ChatBox*> out;
        for (const auto& c : view().container->children())
            if (!c->destroying())
                if (auto* b = c->getComponent<ChatBox>()) out.push_back(b);
        return out;
    }
    // An ASSERT in a helper leaves only the helper, so a test goes on after a failed opening and
    // reports further failures.
    void open() {
        ASSERT_TRUE(tap("LobbyView/TopBar/Settings"));
        engine_->advance(0.5);
        ASSERT_TRUE(tap("SettingView/popUp/supportChatButton"));
        engine_->advance(0.5);
        ASSERT_TRUE(shown("SupportChatView"));
    }
    /// The peer answers the history request with `messages`.
    void history(const json::array& messages) {
        int heard = 0;
        // The handler writes to heard by reference. sub is declared after heard, so it is
        // destroyed first.
        auto sub = ludo::session::ServerManager::OnSupportChatFetchRequest.add(
            [&](const ludo::net::PvObject&) { ++heard; });
        ASSERT_TRUE(push("SupportChatFetchRequest", {{"status", true}, {"message", ""}, {"DATA", messages}},
                         [&] { return heard > 0; }));
    }
    // Returning without failure only means that the event was raised. Refusals and entries without
    // an id pass here too, and the caller checks whether a bubble came of them.
    void pushed(const json::object& m) {
        int heard = 0;
        auto sub = ludo::session::ServerManager::OnSupportChatPushRequest.add(
            [&](const ludo::net::PvObject&) { ++heard; });
        ASSERT_TRUE(push("SupportChatPushRequest", m, [&] { return heard > 0; }));
    }
    void type(const std::string& text) {
        at(kInput)->getComponent<ludo::engine::InputField>()->setText(text);
    }
    std::string typed() { return at(kInput)->getComponent<ludo::engine::InputField>()->text(); }
};

TEST_F(SupportChatTest, BubblesAreLaidOutByWhoWroteThemAndByLengthInCharacters) {
    signIn(7, "Asha");
    (void)sent();
    open();
    EXPECT_EQ(sentOf("SupportChatFetchRequest").size(), 1u);
    const std::string hindi = "\u0928\u092e\u0938\u094d\u0924\u0947"; // 6 characters, 18 bytes
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "\u00e9"; // 20 characters, 40 bytes
    // Seven entries go in and two are dropped, the one with id 4 for its missing message and the
    // next for its missing id. That leaves 1, 2, 3, 5 and 6 in this order.
    history(json::array{chat(1, 7, "hi"), chat(2, 0, std::string(40, 'x')), chat(3, 7, std::string(20, 'y')),
                        json::object{{"id", 4}, {"fromUser", {{"id", 0}}}}, // no message
                        json::object{{"message", "no id"}, {"fromUser", {{"id", 0}}}}, chat(5, 0, hindi),
                        chat(6, 7, twenty)});
    auto b = bubbles();
    ASSERT_EQ(b.size(), 5u) << "entries without an id or a message are no bubble";

    struct Expect {
        std::string text;
        bool own;
        bool wraps;
    };
    // Short texts are padded by characters: 2 characters get 30 spaces, 6 get 22, and 20 get none.
    // Counted in bytes, the Hindi word would be 18 long and padded differently, and the 40-byte
    // text of 20 characters would look as long as the 40 x's, which do wrap.
    const Expect expect[] = {
        {"\nhi" + std::string(30, ' '), true, false},
        {"\n" + std::string(40, 'x'), false, true},
        {"\n" + std::string(20, 'y'), true, false},
        {"\n" + hindi + std::string(22, ' '), false, false},
        {"\n" + twenty, true, false},
    };
    const ludo::engine::Color green{100.0f / 255, 240.0f / 255, 100.0f / 255, 1};
    for (std::size_t i = 0; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i]->MessageText->text, expect[i].text);
        EXPECT_EQ(b[i]->MessageText->wraps(), expect[i].wraps);
        EXPECT_EQ(b[i]->layout->childAlignment,
                  expect[i].own ? ludo::engine::TextAnchor::UpperRight : ludo::engine::TextAnchor::UpperLeft);
        EXPECT_EQ(b[i]->LeftBox->color, expect[i].own ? green : ludo::engine::Color::white());
        // The two sides differ only in which corner is square: the third radius is 0 for the
        // player's own bubble, the fourth for the other side's.
        const std::array<float, 4> radii =
            expect[i].own ? std::array<float, 4>{20, 20, 0, 20} : std::array<float, 4>{20, 20, 20, 0};
        EXPECT_EQ(b[i]->LeftBox->cornerRadii, radii);
        EXPECT_FALSE(b[i]->TimeText->text.empty());
        EXPECT_FLOAT_EQ(b[i]->gameObject().transform().sizeDelta.x,
                        view().container->transform().sizeDelta.x - 20);
    }
}

TEST_F(SupportChatTest, PushedMessagesAppendScrollToTheNewestAndRefusalsAreNoBubble) {
    signIn(7, "Asha");
    open();
    json::array many;
    // Odd ids come from the player and even ones from support, seven of each.
    for (int i = 1; i <= 14; ++i)
        many.push_back(chat(i, i % 2 ? 7 : 0, "message " + std::to_string(i)));
    history(many);
    engine_->advance(0.2);
    ASSERT_EQ(bubbles().size(), 14u);
    // Starting from the top makes the later check meaningful, since the position can reach 0 only
    // if the push moved it.
    view().scrollRect->setVerticalNormalizedPosition(1); // the player scrolled up to the oldest
    // Of the three pushes only this one has both an id and a message, so 14 bubbles become 15.
    pushed(chat(15, 0, "How can we help?"));
    pushed({{"status", false}, {"message", "Please type a message"}});
    pushed({{"message", "no id"}, {"fromUser", {{"id", 0}}}});
    engine_->advance(0.2);
    auto b = bubbles();
    ASSERT_EQ(b.size(), 15u);
    EXPECT_EQ(b.back()->MessageText->text, "\nHow can we help?");
    EXPECT_NEAR(view().scrollRect->verticalNormalizedPosition(), 0.0f, 1e-4) << "the newest at the bottom";
    EXPECT_FLOAT_EQ(view().scrollbar->value(), 0.0f);
}

TEST_F(SupportChatTest, SendSendsWhatWasTypedBlankSendsNothingAndOfflineKeepsTheText) {
    signIn(7, "Asha");
    open();
    (void)sent();
    // Blanks alone count as nothing typed, yet the next step shows that blanks around a real text
    // are not trimmed.
    type("   ");
    ASSERT_TRUE(tap(kSend));
    EXPECT_TRUE(sentOf("SupportChatPushRequest").empty());
    type(" hi ");
    ASSERT_TRUE(tap(kSend));
    auto pushes = sentOf("SupportChatPushRequest");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].param.at("message").as_string(), " hi ") << "sent as typed";
    EXPECT_EQ(typed(), "");
    EXPECT_TRUE(bubbles().empty()) << "shown only when the server pushes it back";

    peer_->closeClient();
    // Closing the peer's end is not noticed at once. Without this wait the tap could still find
    // the hub connected and empty the field.
    ASSERT_TRUE(runUntil([] { return !ludo::session::ServerManager::Instance->pvs->isConnected(); }));
    type("are you there?");
    ASSERT_TRUE(tap(kSend));
    EXPECT_EQ(message(), "Connection lost \n Please check your Connection");
    // The field is emptied only when the message went out, so the player can try again without
    // retyping.
    EXPECT_EQ(typed(), "are you there?");
}

TEST_F(SupportChatTest, TheBottomBannerIsOffWhileTheChatIsOpenAndEachOpeningStartsEmpty) {
    // The cast is to a reference, so any other advert service throws std::bad_cast here instead of
    // giving a null to dereference.
    auto& network =
        dynamic_cast<ludo::frontend::HeadlessAdService&>(*ludo::engine::Services::instance().adverts);
    auto& ads = *ludo::services::AdManager::instance;
    ads.adType = ludo::services::AdManager::AdType::network;
    // The banner must be up before the chat opens, or the checks that opening hides it would pass
    // without proving anything.
    ads.RequestBanner(); // as a match leaves it
    ASSERT_TRUE(network.bannerShown[0]);
    signIn(7, "Asha");
    open();
    EXPECT_FALSE(ads.isBottomBanner);
    EXPECT_FALSE(network.bannerShown[0]);
    // Asking again while the chat is open must change nothing, so the block covers new requests as
    // well as the banner already up.
    ads.showBottomBanner();
    EXPECT_FALSE(network.bannerShown[0]) << "no bottom banner while the chat is open";
    history(json::array{chat(1, 7, "hi")});
    ASSERT_EQ(bubbles().size(), 1u);

    ASSERT_TRUE(tap("SupportChatView/Header/closeButton"));
    runFrames(2);
    EXPECT_TRUE(ads.isBottomBanner);
    EXPECT_FALSE(network.bannerShown[0]) << "allowed again, not shown again";
    open();
    // The bubble from the first opening must be gone before any new history arrives, and none has
    // been sent since.
    EXPECT_TRUE(bubbles().empty()) << "an opening starts from an empty list";
}

} // namespace
