// The platform-service screens on the headless engine: how push offers and links are read, the
// notification dialog, and the rating prompt and sharing where the platform lacks a facility.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/services/PushService.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessPushService.hpp"
#include "frontend/headless/HeadlessShareService.hpp"
#include "frontend/headless/HeadlessUrlOpener.hpp"
#include "lobby/NotificationView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "screens/ScreenFixture.hpp"
#include "services/DeepLinkManager.hpp"
#include "services/DeviceShareView.hpp"
#include "services/FcmService.hpp"
#include "services/RatingPopUpView.hpp"
#include "services/SocialShareView.hpp"
#include "ui/ConfirmView.hpp"
#include "ui/MessageView.hpp"

namespace {

using ludo::engine::Button;
using ludo::engine::GameObject;
using ludo::lobby::NotificationView;
using ludo::services::DeepLinkManager;
using ludo::services::FcmService;
using ludo::testsupport::ScreenFixture;

// Two kinds of "nothing" are kept apart: a URL that names "ac" without a value gives an empty
// string, while one without that key gives nullopt. A key has to match whole, so neither "xac" nor
// "acx" counts.
TEST(DeepLinkQuery, IsReadAsARealQuery) {
    struct Case {
        const char* url;
        std::optional<std::string> ac;
    };
    const Case cases[] = {
        {"ludo://open?ac=abc", "abc"},
        {"ludo://open?from=mail&ac=abc&ac=def", "abc"}, // the first "ac", after "&"
        {"ludo://open?ac=a%62c", "abc"},                // percent-decoded
        {"ludo://open?%61c=abc", "abc"},                // names too
        {"ludo://open?ac=ab=c", "ab=c"},                // the value runs to the next "&"
        {"ludo://open?ac=abc#frag", "abc"},             // the fragment is no part of the query
        {"ludo://open?ac=", ""},
        {"ludo://open?ac", ""},
        {"ludo://open?xac=abc&acx=def", std::nullopt},
        {"ludo://open#?ac=abc", std::nullopt},
        {"ludo://open", std::nullopt},
        {"ludo://open?ac=a%00b", std::nullopt}, // a NUL never becomes part of a token
    };
    // The URL is printed with a failure because all rows share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(DeepLinkManager::queryValue(c.url, "ac"), c.ac) << c.url;
}

// The accepted form is exactly 64 characters from 0-9 and a-f. The bad values sit just outside
// each bound: one character short, one too long, upper case, "g" as the first letter past "f", a
// space in the last place, and an empty string.
TEST(DeepLinkQuery, AcceptsOnlyTheOperatorsTokenForm) {
    const std::string good(64, 'a');
    EXPECT_TRUE(DeepLinkManager::accessTokenForm(good));
    EXPECT_TRUE(
        DeepLinkManager::accessTokenForm("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
    for (const std::string& bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
                                   std::string(63, 'a') + "g", std::string(63, 'a') + " ", std::string()})
        EXPECT_FALSE(DeepLinkManager::accessTokenForm(bad)) << bad;
}

// An offer is usable with 2, 3 or 4 players and an id from 1 to 2147483647, the largest signed
// 32-bit value. Both fields arrive as text and must be plain digits throughout: a sign, a space, a
// fraction or trailing letters reject the offer instead of being skipped. The 20-digit id checks
// that a number too long even for 64 bits is rejected and does not wrap round.
TEST(PushOffer, NeedsAUsablePlayerCountAndTableId) {
    struct Case {
        const char* players;
        const char* id;
        bool usable;
    };
    const Case cases[] = {
        {"2", "1", true},
        {"3", "7", true},
        {"4", "12", true},
        {"4", "2147483647", true},
        {"4", "2147483648", false},
        {"4", "0", false},
        {"4", "-1", false},
        {"4", "+1", false},
        {"4", "12abc", false},
        {"4", "", false},
        {"4", " 12", false},
        {"4", "1.5", false},
        {"5", "12", false},
        {"1", "12", false},
        {"", "12", false},
        {"4 ", "12", false},
        {"4", "99999999999999999999", false},
    };
    for (const auto& c : cases) {
        ludo::engine::PushMessage m;
        m.data = {{"players", c.players}, {"id", c.id}};
        const auto offer = FcmService::offerOf(m);
        EXPECT_EQ(offer.has_value(), c.usable) << c.players << " / " << c.id;
        // The offer is read only when one exists and was expected, so a wrong result is reported
        // by the check above and an empty optional is never dereferenced. Comparing the id as text
        // shows that no digit was lost in conversion.
        if (offer && c.usable) {
            EXPECT_EQ(std::to_string(offer->id), c.id);
        }
    }
    // A key that is absent altogether is rejected just like the empty id in the table.
    ludo::engine::PushMessage none;
    none.data = {{"players", "4"}};
    EXPECT_FALSE(FcmService::offerOf(none));
}

// Two scenes are registered: "First" builds the dialog and "Second" builds nothing. A dialog found
// after "Second" has loaded can therefore only be the one that survived from "First".
class NotificationViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        engine_->scenes().registerScene("First", [](ludo::engine::Scene& scene) {
            GameObject& root = scene.createRoot("NotificationView");
            auto& view = root.addComponent<NotificationView>();
            view.popUp = &root.createChild("popUp");
            view.messageText = &view.popUp->createChild("messageText").addComponent<ludo::engine::Text>();
            // Wires both buttons the same way. The lambda captures the local view by reference,
            // which is fine because it is called only while the scene is being built.
            auto button = [&](const char* name) {
                GameObject& o = view.popUp->createChild(name);
                o.addComponent<ludo::engine::Image>();
                return &o.addComponent<Button>();
            };
            view.PositiveButton = button("PositiveButton");
            view.NagativeButton = button("NagativeButton");
            root.setActive(false);
        });
        engine_->scenes().registerScene("Second", [](ludo::engine::Scene&) {});
    }
    // Raises the click event on the button directly, without going through the event system. The
    // path is looked up from the root, and the result is used unchecked, so the dialog's scene
    // must be loaded first.
    void press(const char* name) {
        engine_->find(std::string("NotificationView/popUp/") + name)->getComponent<Button>()->onClick.raise();
    }
};

TEST_F(NotificationViewTest, ShowsTheTextKeepsItsCallbacksAndLivesAcrossScenes) {
    EXPECT_EQ(NotificationView::show("x", nullptr, nullptr), nullptr); // no dialog yet: callers carry on
    engine_->scenes().loadSceneAsync("First");
    engine_->runFrames(2);
    // The callbacks hold references to these locals, so the counters show exactly which button ran
    // which callback.
    int positive = 0, negative = 0;
    NotificationView* view = NotificationView::show(
        "T\nB", [&] { ++positive; }, [&] { ++negative; });
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->gameObject().activeSelf());
    EXPECT_EQ(view->messageText->text, "T\nB");
    press("PositiveButton");
    press("NagativeButton");
    EXPECT_EQ(positive, 1);
    EXPECT_EQ(negative, 1);
    EXPECT_TRUE(view->gameObject().activeSelf()) << "the buttons leave closing to the callbacks";

    // Without callbacks the buttons do nothing; close() hides and runs the negative one.
    NotificationView::show("again", nullptr, nullptr);
    press("PositiveButton");
    EXPECT_TRUE(view->gameObject().activeSelf());
    // The negative count stands at 1 from the button press above, so close() running its callback
    // once brings it to 2.
    NotificationView::show("again", nullptr, [&] { ++negative; });
    view->close();
    EXPECT_FALSE(view->gameObject().activeSelf());
    EXPECT_EQ(negative, 2);

    // The load is asynchronous; the two frames let it finish before the dialog is looked for.
    engine_->scenes().loadSceneAsync("Second");
    engine_->runFrames(2);
    ASSERT_EQ(NotificationView::instance, view) << "the dialog is kept across scene loads";
    EXPECT_NE(NotificationView::show("on the board", nullptr, nullptr), nullptr);
    EXPECT_EQ(view->messageText->text, "on the board");
    NotificationView::hide();
    EXPECT_FALSE(view->gameObject().activeSelf());
}

// A platform without a review prompt of its own, and with a share that can only reach the clipboard.
class DesktopLikeReview final : public ludo::engine::ReviewService {
public:
    // Answers at once, inside the call, and counts the request, so a test can prove that this
    // service was never used.
    void requestReview(std::function<void(const std::string&)> done) override {
        ++requests;
        done("none");
    }
    // With no in-app prompt to offer, the rating view has to ask through the confirm dialog
    // instead.
    bool inApp() const override { return false; }
    int requests = 0;
};

// Records each shared text and reports at once that it got no further than the clipboard. Texts
// and files go through the same method, so a test finds either in the one list.
class ClipboardShare final : public ludo::engine::ShareService {
public:
    void shareFile(const ludo::engine::ShareRequest& r) override {
        texts.push_back(r.text);
        // The callback is optional, and calling an empty std::function would throw.
        if (r.done) r.done(ludo::engine::ShareOutcome::Clipboard);
    }
    void shareText(const ludo::engine::ShareRequest& r) override { shareFile(r); }
    std::vector<std::string> texts;
};

class DesktopFallbackTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        auto& services = ludo::engine::Services::instance();
        // The services are swapped before the scene loads, so the views created there already
        // start with the replacements. The base fixture's TearDown uninstalls them with the rest.
        services.review = std::make_unique<DesktopLikeReview>();
        services.share = std::make_unique<ClipboardShare>();
        engine_->scenes().registerScene("Lobby", [](ludo::engine::Scene& scene) {
            GameObject& confirm = scene.createRoot("ConfirmView");
            auto& c = confirm.addComponent<ludo::ui::ConfirmView>();
            c.popUp = &confirm.createChild("popUp");
            c.titleText = &c.popUp->createChild("titleText").addComponent<ludo::engine::Text>();
            c.messageText = &c.popUp->createChild("messageText").addComponent<ludo::engine::Text>();
            confirm.setActive(false);
            GameObject& message = scene.createRoot("MessageView");
            auto& m = message.addComponent<ludo::ui::MessageView>();
            m.popUp = &message.createChild("popUp");
            m.message = &m.popUp->createChild("message").addComponent<ludo::engine::Text>();
            message.setActive(false);
            GameObject& share = scene.createRoot("DeviceShareView");
            share.addComponent<ludo::services::DeviceShareView>();
            share.addComponent<ludo::services::RatingPopUpView>();
        });
        engine_->scenes().loadSceneAsync("Lobby");
        engine_->runFrames(2);
    }
    ludo::frontend::HeadlessUrlOpener& opener() {
        // A cast to a reference throws if another kind of opener is installed, so a wrong setup
        // fails here and not at a later check.
        return dynamic_cast<ludo::frontend::HeadlessUrlOpener&>(
            *ludo::engine::Services::instance().urlOpener);
    }
};

TEST_F(DesktopFallbackTest, TheRatingPromptAsksAndOpensTheStorePageOnlyWhenThePlayerAgrees) {
    auto* confirm = ludo::ui::ConfirmView::instance;
    ASSERT_NE(confirm, nullptr);
    // The first prompt is opened through the screen hook, as another screen would do it; the
    // second one below calls the view directly. Both have to lead to the same confirm dialog.
    ASSERT_TRUE(ludo::lobby::ScreenHooks::run(ludo::lobby::ScreenHook::RatingPopUpViewShow));
    EXPECT_TRUE(confirm->gameObject().activeSelf());
    EXPECT_EQ(confirm->titleText->text, ludo::services::RatingPopUpView::askTitle);
    confirm->nagativeClick();
    EXPECT_FALSE(confirm->gameObject().activeSelf());
    // Both lists are checked because a refused address would also mean that the store page had
    // been asked for.
    EXPECT_TRUE(opener().opened.empty());
    EXPECT_TRUE(opener().refused.empty());

    ludo::services::RatingPopUpView::instance->ShowRatingPopUp();
    confirm->positiveClick();
    EXPECT_FALSE(confirm->gameObject().activeSelf());
    // The store page of this run's settings (other tests of this program may leave it unset; then the
    // opener refuses the empty address, which still shows that it was asked).
    auto asked = opener().opened;
    // The two lists are joined so that the comparison holds whether the address was opened or
    // refused. Comparing whole vectors also demands exactly one request: a second one, or one made
    // on the declined prompt, would fail it.
    asked.insert(asked.end(), opener().refused.begin(), opener().refused.end());
    EXPECT_EQ(asked, std::vector<std::string>{LudoGame::Constants::SiteUrl::ShareUrl()});
    EXPECT_EQ(dynamic_cast<DesktopLikeReview&>(*ludo::engine::Services::instance().review).requests, 0);
}

TEST_F(DesktopFallbackTest, ASharedInvitationThatOnlyReachedTheClipboardSaysSo) {
    ASSERT_TRUE(
        ludo::lobby::ScreenHooks::run(ludo::lobby::ScreenHook::DeviceShareViewShareSocialMedia, "X7Q2"));
    // Sharing is not sent inside the call but at the end of a frame, so frames must run before the
    // recorded text is read.
    engine_->runFrames(2);
    auto& share = dynamic_cast<ClipboardShare&>(*ludo::engine::Services::instance().share);
    ASSERT_EQ(share.texts.size(), 1u);
    // The code passed to the hook has to appear on a line of its own between the words around it.
    EXPECT_NE(share.texts[0].find("code \nX7Q2\n For"), std::string::npos) << share.texts[0];
    auto* message = ludo::ui::MessageView::instance;
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->gameObject().activeSelf());
    EXPECT_EQ(message->message->text, ludo::services::DeviceShareView::clipboardText);
}

// Starting the push client is a separate step here, not part of SetUp, so that a test can first
// change whether the service is available.
class PushStartTest : public ScreenFixture {
protected:
    ludo::frontend::HeadlessPushService& push() {
        return dynamic_cast<ludo::frontend::HeadlessPushService&>(*ludo::engine::Services::instance().push);
    }
    // Loads a scene that holds just the push client and runs it until it has started. Changes to
    // the service's availability must be made before this call.
    void start() {
        engine_->scenes().registerScene("First", [](ludo::engine::Scene& scene) {
            scene.createRoot("FcmService").addComponent<FcmService>();
        });
        engine_->scenes().loadSceneAsync("First");
        engine_->runFrames(2);
    }
};

TEST_F(PushStartTest, AnAvailableServiceGetsBothTopicsAndItsTokensAreKept) {
    start();
    // The comparison covers the order of the topics as well, and fails on a repeated subscription.
    EXPECT_EQ(push().topics, (std::vector<std::string>{"joingame", "promotion"}));
    push().deliverToken("device-token-1");
    EXPECT_EQ(ludo::engine::Prefs::instance().getString("Token"), "device-token-1");
    // The fixture's log hook has been recording since SetUp, so this covers every line logged
    // since then, not just those after the delivery.
    EXPECT_FALSE(logMentions("device-token-1")) << "the push token is not logged";
}

TEST_F(PushStartTest, AnUnavailableServiceGetsNoTopicsAndNoListeners) {
    push().available = false;
    start();
    EXPECT_TRUE(push().topics.empty());
    // With no handlers attached, a token or message that still arrived would reach nobody, which
    // is why no token is stored either.
    EXPECT_EQ(push().tokenEvent.handlerCount(), 0u);
    EXPECT_EQ(push().messageEvent.handlerCount(), 0u);
    EXPECT_TRUE(logMentions("push messages are not available"));
    EXPECT_FALSE(ludo::engine::Prefs::instance().hasKey("Token"));
}

class ShareTextsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The code is stored before the scene loads, so the views find it whether they read it on
        // start or on sharing.
        ludo::engine::Prefs::instance().setString("CODE", "K9P4");
        engine_->scenes().registerScene("Lobby", [](ludo::engine::Scene& scene) {
            GameObject& o = scene.createRoot("DeviceShareView");
            o.addComponent<ludo::services::DeviceShareView>();
            o.addComponent<ludo::services::SocialShareView>();
        });
        engine_->scenes().loadSceneAsync("Lobby");
        engine_->runFrames(2);
    }
    ludo::frontend::HeadlessShareService& share() {
        return dynamic_cast<ludo::frontend::HeadlessShareService&>(*ludo::engine::Services::instance().share);
    }
};

TEST_F(ShareTextsTest, TheInvitationsCarryTheStoredCodeOrNone) {
    // The address is read from the settings at run time because its value depends on the run; the
    // expected texts are built from it.
    const std::string store = LudoGame::Constants::SiteUrl::ShareUrl();
    auto* social = engine_->find("DeviceShareView")->getComponent<ludo::services::SocialShareView>();
    social->OnAndroidTextSharingClick();
    EXPECT_TRUE(share().texts.empty()) << "the send waits for the end of the frame";
    engine_->runFrames(1);
    ASSERT_EQ(share().texts.size(), 1u);
    EXPECT_EQ(share().texts[0].subject, "Ludo Tarnel \n");
    // The whole text is compared, including its double spaces and line breaks, with the stored
    // code on its own line and the store address at the very end.
    EXPECT_EQ(share().texts[0].text,
              "Hey I am playing this awesome new game called Ludo Tarnel, try it and enjoy Please "
              "Use this code \nK9P4\n For  join  & play game  \n" +
                  store);
    EXPECT_EQ(share().texts[0].chooserTitle, "Share Via");

    auto* device = ludo::services::DeviceShareView::instance;
    ASSERT_NE(device, nullptr);
    // The lobby's invitation carries no code even though one is stored, and passes the store
    // address in its own field instead of inside the text.
    device->ShareSocialMediaFromLobby();
    engine_->runFrames(1);
    ASSERT_EQ(share().files.size(), 1u);
    EXPECT_EQ(share().files[0].text,
              "Hey I am playing this awesome new game called Ludo Quill, try it and enjoy \n");
    EXPECT_EQ(share().files[0].url, store);
    device->ShareSocialMedia(); // no code given: the stored one
    engine_->runFrames(1);
    // The recorder keeps earlier entries, so this second file share is found at index 1.
    ASSERT_EQ(share().files.size(), 2u);
    EXPECT_NE(share().files[1].text.find("code \nK9P4\n For"), std::string::npos);
    EXPECT_EQ(device->shareText, share().files[1].text);
}

} // namespace
