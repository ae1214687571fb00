// The leaderboard pop-up in the real lobby scene, its answers served by a real HTTPS server: the
// request, the rows of both boards, the picture rules, and answers that are no leaderboard.
#include "lobby/LeaderBoardView.hpp"

#include <memory>
#include <string>
#include <vector>

#include "LobbyScreensFixture.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/resources/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "lobby/LeaderBoardItem.hpp"
#include "model/Constants.hpp"

namespace {

using ludo::lobby::LeaderBoardItem;
using ludo::lobby::LeaderBoardView;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;
namespace json = boost::json;

json::object entry(int id, const std::string& name, double amount, const std::string& image) {
    return {{"id", id}, {"full_name", name}, {"amount", amount}, {"image", image}};
}

// Drives the pop-up as a player would. A test sets the server's answer with answer() or
// answerBoards() first, then calls open(), and reads the result through rows() and names().
class LeaderBoardTest : public ludo::testsupport::LobbyScreensFixture {
protected:
    // The handler keeps its own copy of the reply, so the reply may be a temporary and still serve
    // later requests. The last test calls this again for the same path and counts on the newer
    // reply being the one served.
    void answer(Reply reply) {
        https().route("POST", "/api/v1/leaderboard", [reply](const RecordedRequest&) { return reply; });
    }
    // The running board goes out under "cLdr" and the last one under "lLdr". The view shows the
    // first when it opens and the second after a tap on lastTab, so swapping the two arguments
    // turns the tabs round.
    void answerBoards(const json::array& running, const json::array& last) {
        answer(Reply(200,
                     json::serialize(json::object{
                         {"status", true}, {"message", ""}, {"data", {{"cLdr", running}, {"lLdr", last}}}})));
    }
    /// Opens the board from the lobby and waits until its answer has been read.
    void open() {
        // Counted before the tap so that requests of an earlier open() do not end the wait: with
        // one already recorded, the wait below needs a second.
        const std::size_t before = requestsTo("/api/v1/leaderboard").size();
        ASSERT_TRUE(tap("LobbyView/BottomBar/LeaderBoard"));
        // A recorded request shows that the server was asked, not that the answer was handled, so
        // the wait also needs hubIdle(). A failed assertion here leaves only this helper; the test
        // itself goes on.
        ASSERT_TRUE(runUntil([&] { return requestsTo("/api/v1/leaderboard").size() > before && hubIdle(); }));
        runFrames(2);
        engine_->advance(0.4);
    }
    void close() {
        ASSERT_TRUE(tap("LeaderBoardView/popUp/Header/closeButton"));
        engine_->advance(0.4);
        ASSERT_FALSE(shown("LeaderBoardView"));
    }
    // Gives the rows in list order and skips handles that are empty, so the size counts live rows.
    // The pointers are borrowed from the view, so ask again after a tab change instead of keeping
    // them.
    std::vector<LeaderBoardItem*> rows() {
        std::vector<LeaderBoardItem*> out;
        for (auto& r : LeaderBoardView::instance->leaderBoardItemList)
            if (auto* row = r.get()) out.push_back(row);
        return out;
    }
    // Comparing this whole vector checks the number of rows and their order in one step.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto* r : rows())
            out.push_back(r->name->text);
        return out;
    }
};

// A plain TEST without the fixture, since pictureOf is static and needs neither a scene nor a
// server.
TEST(LeaderBoardPictureTest, APictureIsAnAddressAFileOfTheImageFolderOrAnAvatar) {
    const std::string folder = LudoGame::Constants::SiteUrl::IMAGE_DOWNLOAD_BASE_URL();
    struct Case {
        std::string image, url, resource;
    };
    // A bare word such as "7" becomes a sprite key under "Avtar/", a file name is appended to the
    // image folder, and a full http or https address passes unchanged. File names are
    // percent-encoded as one path segment: in the sixth and seventh cases the space turns into
    // %20, each slash into %2F, "?" into %3F and "=" into %3D, while the dots stay. Thus "../"
    // cannot climb out of the folder.
    const Case cases[] = {
        {"", "", ""},
        {"7", "", "Avtar/7"},
        {"avatar-7", "", "Avtar/avatar-7"},
        {"u12.png", folder + "u12.png", ""},
        {"photo.jpeg", folder + "photo.jpeg", ""},
        {"my pic.jpg", folder + "my%20pic.jpg", ""},
        {"../../etc/x.png?a=b", folder + "..%2F..%2Fetc%2Fx.png%3Fa%3Db", ""},
        {"https://cdn.example.com/a.png", "https://cdn.example.com/a.png", ""},
        {"http://cdn.example.com/b", "http://cdn.example.com/b", ""},
    };
    for (const auto& c : cases) {
        const auto p = LeaderBoardView::pictureOf(c.image);
        EXPECT_EQ(p.url, c.url) << c.image;
        EXPECT_EQ(p.resource, c.resource) << c.image;
    }
}

TEST_F(LeaderBoardTest, BothBoardsListTheirRowsInOrderWithRanksShadesAndPictures) {
    auto& resources = ludo::engine::Resources::instance();
    // Sprites are registered under the keys that the view will look up. Each gets its key as its
    // name too, because the checks below recognise a picture by that name.
    auto avatar = std::make_shared<ludo::engine::Sprite>();
    avatar->name = "Avtar/5";
    resources.registerSprite("Avtar/5", avatar);
    auto fallback = std::make_shared<ludo::engine::Sprite>();
    fallback->name = ludo::lobby::LobbyView::defaultPicture;
    resources.registerSprite(ludo::lobby::LobbyView::defaultPicture, fallback);
    signIn(7, "Asha");
    // The local string hides the fixture's method of the same name, even within its own
    // initializer, so the call needs this->. The port is known only at run time, which is why the
    // address is put together here.
    const std::string https = "https://127.0.0.1:" + std::to_string(this->https().port()) + "/cdn/a.jpg";
    // The four images cover the picture rules in one board: a file of the image folder, an avatar,
    // none, and a full address.
    answerBoards(json::array{entry(3, "Chen", 900, "my pic.png"), entry(7, "Asha", 450.5, "5"),
                             entry(9, "Ben", 120, ""), entry(4, "Dev", 80, https)},
                 json::array{entry(9, "Ben", 700, "2"), entry(3, "Chen", 300, "")});
    open();
    ASSERT_TRUE(shown("LeaderBoardView"));
    const auto posted = requestsTo("/api/v1/leaderboard");
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().params.find("userId")->second, "7");

    auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Chen", "Asha", "Ben", "Dev"}));
    const char* ranks[] = {"1.", "2.", "3.", "4."};
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i]->rank->text, ranks[i]);
    EXPECT_EQ(r[1]->amount->text, "450.5");
    EXPECT_EQ(r[0]->amount->text, "900");
    // Rows alternate, starting with a shaded one, so indices 0 and 2 have this colour and 1 and 3
    // do not. The comparison is exact, so the alpha is written as the fraction 1/255 and not as a
    // rounded decimal.
    const ludo::engine::Color shaded{0, 0, 0, 1.0f / 255.0f};
    EXPECT_EQ(r[0]->background->color, shaded);
    EXPECT_NE(r[1]->background->color, shaded);
    EXPECT_EQ(r[2]->background->color, shaded);
    EXPECT_NE(r[3]->background->color, shaded);
    ASSERT_NE(r[1]->pic->sprite, nullptr);
    EXPECT_EQ(r[1]->pic->sprite->name, "Avtar/5");
    EXPECT_EQ(r[2]->pic->sprite->name, ludo::lobby::LobbyView::defaultPicture) << "the template's picture";
    // Pictures are fetched separately from the rows, so both downloads are waited for. The
    // server's record is searched by the decoded path, with a plain space.
    ASSERT_TRUE(runUntil([&] {
        return !requestsTo("/upload/image/my pic.png").empty() && !requestsTo("/cdn/a.jpg").empty();
    }));
    // The raw target keeps the encoding, which shows that the space really travelled as %20.
    EXPECT_EQ(requestsTo("/upload/image/my pic.png").front().target, "/upload/image/my%20pic.png");

    // There is no wait after the tap: the rows must change from the answer already received. Ranks
    // start again at "1." for the newly shown board.
    ASSERT_TRUE(tap("LeaderBoardView/popUp/lastTab"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Ben", "Chen"}));
    EXPECT_EQ(rows()[0]->amount->text, "700");
    ASSERT_TRUE(tap("LeaderBoardView/popUp/runningTab"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Chen", "Asha", "Ben", "Dev"}));
    EXPECT_EQ(rows()[0]->rank->text, "1.");
    // Resources is one shared instance, so the test's sprites are taken back out to keep later
    // tests from finding them.
    resources.registerSprite("Avtar/5", nullptr);
    resources.registerSprite(ludo::lobby::LobbyView::defaultPicture, nullptr);
}

TEST_F(LeaderBoardTest, AnAnswerThatIsNoLeaderboardKeepsTheRowsAndSaysSo) {
    signIn(7, "Asha");
    // A good answer comes first, so that there are rows which the bad answers could wrongly clear.
    answerBoards(json::array{entry(3, "Chen", 900, ""), entry(7, "Asha", 450, "")}, json::array{});
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"Chen", "Asha"}));
    close();
    struct Case {
        const char* what;
        Reply reply;
        const char* logged;
    };
    // The first two replies have status 200, so their bodies alone must give them away: one is
    // HTML, the other JSON cut off in the middle of an array. The third also carries an error
    // status. Each expects its own log text.
    const Case cases[] = {
        {"an HTML page", Reply(200, "<!DOCTYPE html><html>maintenance</html>", "text/html"), "HTML page"},
        {"unreadable", Reply(200, "{\"data\": [1, 2", "application/json"), "could not be read"},
        {"a failed request", Reply(502, "bad gateway", "text/plain"), "no leaderboard"},
    };
    for (const auto& c : cases) {
        // The trace also names the case when an assertion inside open() or close() fails.
        SCOPED_TRACE(c.what);
        answer(c.reply);
        open();
        EXPECT_EQ(names(), (std::vector<std::string>{"Chen", "Asha"}));
        EXPECT_TRUE(logMentions(c.logged));
        // The next round's open() starts with a tap on the lobby's button, so the pop-up has to be
        // gone by then.
        close();
    }
}

} // namespace
