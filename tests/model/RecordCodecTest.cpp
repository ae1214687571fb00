/*
 * Checks how RecordCodec turns JSON text into the game's records and back, with most weight on
 * input that does not fit. A decode comes back empty when the text as a whole is not the kind of
 * value asked for, while a member of the wrong kind only keeps its default and leaves a log line.
 * The fixture gathers those log lines in one vector, so a test can check the values read and also
 * whether the codec complained. Loops that judge a case by its log lines must clear that vector
 * first, because it otherwise grows through the whole test.
 */
#include "model/RecordCodec.hpp"

#include <limits>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/ApiBase.hpp"
#include "model/BonusResponce.hpp"
#include "model/ChatData.hpp"
#include "model/DiceTrunData.hpp"
#include "model/GameListResponse.hpp"
#include "model/GamePlayer.hpp"
#include "model/GameSettingData.hpp"
#include "model/GameWatingData.hpp"
#include "model/Model.hpp"
#include "model/PinClickResponceData.hpp"
#include "model/PinTrunData.hpp"
#include "model/PrivateJoinData.hpp"
#include "model/PrivatePlayerList.hpp"
#include "model/ReconnectGame.hpp"
#include "model/Responce.hpp"
#include "model/UploadImageData.hpp"
#include "model/User.hpp"

using namespace Ludo::model;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// GoogleTest builds a fresh fixture for each test, so lines starts empty without being cleared in
// SetUp.
class RecordCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook belongs to RecordCodec as a whole and not to one codec object, and the lambda
        // holds a pointer to this fixture. Each line is copied into a string of its own, so
        // nothing depends on how long the viewed text lives.
        RecordCodec::setLogHook([this](std::string_view line) { lines.emplace_back(line); });
    }
    // The fixture is destroyed after the test, so the hook has to go first; a later log line would
    // otherwise be written through a dangling pointer.
    void TearDown() override { RecordCodec::setLogHook(nullptr); }

    // Log lines in the order they arrived. Expectations with ElementsAre therefore check the
    // number and order of the complaints as well as their wording.
    std::vector<std::string> lines;
};

// --- Common replies ----------------------------------------------------------------------------------

TEST_F(RecordCodecTest, ReplyWithOnlyStatusAndMessageLeavesTheRestAtDefaults) {
    // Only two members are present. The checks below cover the other fields one by one, and the
    // empty log shows that an absent member is normal and not an error.
    auto r = RecordCodec::decode<Responce>(R"({"status":false,"message":"Table is full"})");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->status);
    EXPECT_EQ(r->message, "Table is full");
    EXPECT_FALSE(r->roomStatus);
    EXPECT_EQ(r->roomCategory, 0);
    EXPECT_EQ(r->reason, "");
    EXPECT_EQ(r->ROOM_NAME, "");
    EXPECT_EQ(r->createdBy, "");
    EXPECT_THAT(lines, IsEmpty());
}

// Three kinds of harmless surplus in one text: an unknown member with nested content, a null where
// a text belongs, and a name that differs only in case. If names were matched loosely, the later
// "Status":false would overwrite the true read from "status".
TEST_F(RecordCodecTest, UnknownMembersAndNullTextsAreQuietlyIgnored) {
    auto r = RecordCodec::decode<Responce>(
        R"({"status":true,"newField":{"deep":[1,2,3]},"reason":null,"ROOM_NAME":"R7","Status":false})");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->status); // member names are exact: "Status" is another member
    EXPECT_EQ(r->reason, "");
    EXPECT_EQ(r->ROOM_NAME, "R7");
    EXPECT_THAT(lines, IsEmpty());
}

// The data member of ApiBase has no fixed shape, so an array, an object, a text and a number must
// each come through whole. When it is absent it reads as JSON null, which is why the last case
// expects "null".
TEST_F(RecordCodecTest, ApiBaseKeepsAnyDataValue) {
    struct Case {
        const char* text;
        const char* data; // the expected data member, as JSON
    };
    const Case cases[] = {
        {R"({"status":true,"code":200,"data":[{"id":1},{"id":2}]})", R"([{"id":1},{"id":2}])"},
        {R"({"status":true,"data":{"a":"b"}})", R"({"a":"b"})"},
        {R"({"status":true,"data":"text"})", R"("text")"},
        {R"({"status":true,"data":12.5})", "12.5"},
        {R"({"status":true})", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto a = RecordCodec::decode<ApiBase>(c.text);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->status);
        // Both sides are compared as JSON values, so spacing and member order in the expected text
        // do not matter.
        EXPECT_EQ(a->data, boost::json::parse(c.data));
    }
}

// --- Member kinds: one table per kind of field -------------------------------------------------------

struct KindCase {
    const char* value;  // JSON text of the member
    bool loggedAsWrong; // a log line is expected
};

// An integer field accepts any JSON number that is whole and fits an int, however it is spelled.
// Null quietly means the default, and everything else in the table leaves 0 and one log line.
TEST_F(RecordCodecTest, IntegerMembers) {
    struct IntCase {
        const char* value;
        int expected;
        bool logged;
    };
    // The limits are tested from both sides: 2147483647 is kept, while 2147483648 is one too large
    // and gives 0 instead of wrapping round. 18446744073709551615 is the largest unsigned 64-bit
    // number, which the parser stores as a different kind than smaller integers, so the range
    // check has to cover that kind too. 3.0 and 1e2 arrive as doubles and pass because they have
    // no fraction; 3.5 is refused, not rounded.
    const IntCase cases[] = {
        {"15", 15, false},
        {"-3", -3, false},
        {"2147483647", 2147483647, false},
        {"-2147483648", INT_MIN, false},
        {"3.0", 3, false},
        {"1e2", 100, false},
        {"null", 0, false},
        {"2147483648", 0, true},
        {"18446744073709551615", 0, true},
        {"3.5", 0, true},
        {"\"15\"", 0, true},
        {"true", 0, true},
        {"[15]", 0, true},
        {"{}", 0, true},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value);
        lines.clear();
        // The case value is pasted in unquoted, so "3.5" becomes
        // {"CURRENT_TIME":4,"MAX_TIME":3.5}. Values that should be texts carry their own quotes in
        // the table.
        auto w = RecordCodec::decode<GameWatingData>(std::string(R"({"CURRENT_TIME":4,"MAX_TIME":)") +
                                                     c.value + "}");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->MAX_TIME, c.expected);
        EXPECT_EQ(w->CURRENT_TIME, 4); // a bad member spoils nothing else
        // The line has to name the member and the kind that was expected. ElementsAre with a
        // single matcher also fails if the same member is reported twice.
        if (c.logged)
            EXPECT_THAT(lines, ElementsAre(AllOf(HasSubstr("MAX_TIME"), HasSubstr("integer"))));
        else
            EXPECT_THAT(lines, IsEmpty());
    }
}

// Float fields take whole numbers as well as fractions, so 25 and 0.1 are both fine. As with
// integers, a number inside quotes is not converted.
TEST_F(RecordCodecTest, FloatMembers) {
    struct FloatCase {
        const char* value;
        float expected;
        bool logged;
    };
    // 1e30 lies within the range of a float and is kept. 1e300 is a valid double but far above the
    // largest float, about 3.4e38, so it must count as unreadable and give 0 instead of infinity.
    const FloatCase cases[] = {
        {"25", 25.0f, false},  {"0.1", 0.1f, false},  {"-7.25", -7.25f, false}, {"1e30", 1e30f, false},
        {"null", 0.0f, false}, {"1e300", 0.0f, true}, {"\"25\"", 0.0f, true},   {"false", 0.0f, true},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.value);
        lines.clear();
        // The id stands before the tested member, and its check below shows that a refused cash
        // value does not disturb its neighbour.
        auto b = RecordCodec::decode<Bonus>(std::string(R"({"id":2,"cash":)") + c.value + "}");
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->cash, c.expected);
        EXPECT_EQ(b->id, 2);
        EXPECT_EQ(lines.size() == 1, c.logged);
    }
}

// Texts and booleans are read strictly: a number is not turned into a text, and neither 1 nor the
// text "true" counts as a boolean. Null is again the quiet way to say default.
TEST_F(RecordCodecTest, TextAndBoolMembers) {
    struct TextCase {
        const char* value;
        const char* expected;
        bool logged;
    };
    const TextCase texts[] = {
        {R"("hello")", "hello", false},
        {R"("")", "", false},
        {R"("caf\u00e9 \"quoted\" \n")", "caf\xc3\xa9 \"quoted\" \n", false},
        {"null", "", false},
        {"6", "", true},
        {"true", "", true},
        {R"(["a"])", "", true},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.value);
        lines.clear();
        auto d = RecordCodec::decode<ChatData>(std::string(R"({"to":"bob","MESSAGE":)") + c.value + "}");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->MESSAGE, c.expected);
        EXPECT_EQ(d->to, "bob");
        EXPECT_EQ(lines.size() == 1, c.logged);
    }
    // The second column says whether a complaint is expected. The value itself needs no column,
    // because only the bare word true may give true.
    const KindCase bools[] = {{"true", false}, {"null", false}, {"1", true}, {R"("true")", true}};
    for (const KindCase& c : bools) {
        SCOPED_TRACE(c.value);
        lines.clear();
        auto r = RecordCodec::decode<Responce>(std::string(R"({"status":)") + c.value + "}");
        ASSERT_TRUE(r);
        // For 1 and for the quoted "true" this expects false, the field's default.
        EXPECT_EQ(r->status, std::string(c.value) == "true");
        EXPECT_EQ(lines.size() == 1, c.loggedAsWrong);
    }
}

// Enumerations are accepted as whole numbers or as the exact name of a case. A number without a
// matching case is kept as it is, so code that switches on a decoded status must be ready for a
// value outside the named ones.
TEST_F(RecordCodecTest, EnumerationsTravelAsNumbers) {
    struct EnumCase {
        const char* value;
        Player::PlayerStatus expected;
        bool logged;
    };
    // The table separates unknown from unreadable: 9 is stored without a log line, while "leave"
    // in lower case, 2.5 and true fall back to ACTIVE with one. Since ACTIVE is also what 0 gives,
    // only the log tells a refused value from a real 0.
    const EnumCase cases[] = {
        {"0", Player::PlayerStatus::ACTIVE, false},         {"1", Player::PlayerStatus::DISCONNECT, false},
        {"3", Player::PlayerStatus::WINNER, false},         {"4", Player::PlayerStatus::LOSS, false},
        {"9", static_cast<Player::PlayerStatus>(9), false}, // a newer server's value matches no case
        {"\"LEAVE\"", Player::PlayerStatus::LEAVE, false},  {"\"leave\"", Player::PlayerStatus::ACTIVE, true},
        {"2.5", Player::PlayerStatus::ACTIVE, true},        {"true", Player::PlayerStatus::ACTIVE, true},
    };
    for (const EnumCase& c : cases) {
        SCOPED_TRACE(c.value);
        lines.clear();
        auto p = RecordCodec::decode<Player>(std::string(R"({"status":)") + c.value + "}");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->status, c.expected);
        EXPECT_EQ(lines.size() == 1, c.logged);
    }

    // Three more enumerations, each checked with one number, pin the values shared with the
    // server. Reordering or inserting cases in these types would change the meaning of messages
    // and fail here.
    auto chat = RecordCodec::decode<ChatData>(R"({"type":1})");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->type, ChatData::ChatType::EMOJI);
    auto social = RecordCodec::decode<Social>(R"({"socialType":2})");
    ASSERT_TRUE(social);
    EXPECT_EQ(social->socialType, Social::SocialType::FACEBOOK);
    auto game = RecordCodec::decode<Game>(R"({"gameType":1})");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->gameType, Game::GameType::FUN);
}

// --- Settings ----------------------------------------------------------------------------------------

TEST_F(RecordCodecTest, GameSettingsWithServerList) {
    // The reply has a status and message of its own, and its data object has a message too; the
    // two must not be mixed up. The unknown members "extra" and "new" sit at two different depths
    // to show that they are skipped inside nested records as well.
    auto s = RecordCodec::decode<GameSettingData>(R"({
        "status": true, "message": "ok",
        "data": {"id": 3, "bot": true, "minVersion": 1, "maxVersion": 1.5, "message": "Down for a while",
                 "apkUrl": "https://example.org/app", "maintenance": true, "extra": [1],
                 "servers": [
                   {"id": 1, "name": "Chess", "host": "chess.example.org", "tcp": 1},
                   {"id": 2, "name": "Ludo", "code": "L", "host": "ludo.example.org", "tcp": 9933,
                    "udp": 9934, "ws": 8888, "wss": 8443, "maintenance": false, "status": true, "new": {}}
                 ]}})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->status);
    EXPECT_EQ(s->message, "ok");
    EXPECT_EQ(s->data.id, 3);
    EXPECT_TRUE(s->data.bot);
    EXPECT_FLOAT_EQ(s->data.minVersion, 1.0f);
    EXPECT_FLOAT_EQ(s->data.maxVersion, 1.5f);
    EXPECT_EQ(s->data.message, "Down for a while");
    EXPECT_EQ(s->data.apkUrl, "https://example.org/app");
    EXPECT_TRUE(s->data.maintenance);
    // ASSERT stops the test on a wrong size, so the index on the next line cannot run past the
    // end.
    ASSERT_EQ(s->data.servers.size(), 2u);
    // The second entry is the one with the full set of members. The first one lacks several of
    // them, and the empty log at the end shows that this is accepted inside a list too.
    const App& ludo = s->data.servers[1];
    EXPECT_EQ(ludo.id, 2);
    EXPECT_EQ(ludo.name, "Ludo");
    EXPECT_EQ(ludo.code, "L");
    EXPECT_EQ(ludo.host, "ludo.example.org");
    EXPECT_EQ(ludo.tcp, 9933);
    EXPECT_EQ(ludo.udp, 9934);
    EXPECT_EQ(ludo.ws, 8888);
    EXPECT_EQ(ludo.wss, 8443);
    EXPECT_FALSE(ludo.maintenance);
    EXPECT_TRUE(ludo.status);
    EXPECT_EQ(s->data.servers[0].host, "chess.example.org");
    EXPECT_THAT(lines, IsEmpty());
}

// Damage stays as local as possible. In the first entry only tcp is lost, because "9933" is a
// text; the second entry is no object at all and becomes a default record; the third is untouched.
TEST_F(RecordCodecTest, BadEntryInsideAListSpoilsOnlyItsMember) {
    auto s = RecordCodec::decode<GameSettingData>(
        R"({"data":{"servers":[{"name":"Ludo","tcp":"9933","host":"h"},"junk",{"name":"Other"}]}})");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->data.servers.size(), 3u);
    EXPECT_EQ(s->data.servers[0].name, "Ludo");
    EXPECT_EQ(s->data.servers[0].host, "h");
    EXPECT_EQ(s->data.servers[0].tcp, 0);
    EXPECT_EQ(s->data.servers[1].name, ""); // kept as a default entry, so positions stay
    EXPECT_EQ(s->data.servers[2].name, "Other");
    // Paths are built from member names joined by dots, with list positions counted from 0. The
    // entry that is no object costs one line for the whole entry, not one for each field it lacks.
    EXPECT_THAT(lines, ElementsAre(HasSubstr("data.servers[0].tcp"), HasSubstr("data.servers[1]")));
}

// --- Account -----------------------------------------------------------------------------------------

TEST_F(RecordCodecTest, UserWithReferrerAndSocialLinks) {
    // A user can hold another user in refferBy, so this reads a record inside a record of the same
    // type. The inner "refferBy":null ends the chain.
    auto u = RecordCodec::decode<User>(R"({
        "id": 42, "email": "a@b.co", "emailVerify": true, "userName": "amy", "token": "tok",
        "fullName": "Amy", "mobileNo": "123", "mobileNoVerify": false, "USERNAME": "AMY",
        "image": "https://cdn.example.org/a.png", "gender": "f", "nationality": "IN",
        "livingCountry": "IN", "deviceId": "d", "deviceType": "android", "ipAddress": "1.2.3.4",
        "loginStatus": true, "blockStatus": false, "bot": false, "totalAmount": 125.5,
        "depositeAmount": 100, "referralAmount": 20.25, "cashAmount": 5.25,
        "social": [{"socialId": "g-1", "socialType": 1, "accessToken": "at"}, {"socialType": 3}],
        "refferBy": {"id": 7, "userName": "ref", "refferBy": null}})");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->id, 42);
    EXPECT_EQ(u->email, "a@b.co");
    EXPECT_TRUE(u->emailVerify);
    EXPECT_EQ(u->userName, "amy");
    EXPECT_EQ(u->token, "tok");
    EXPECT_EQ(u->USERNAME, "AMY");
    EXPECT_EQ(u->image, "https://cdn.example.org/a.png");
    EXPECT_EQ(u->ipAddress, "1.2.3.4");
    EXPECT_TRUE(u->loginStatus);
    EXPECT_FLOAT_EQ(u->totalAmount, 125.5f);
    EXPECT_FLOAT_EQ(u->depositeAmount, 100.0f);
    EXPECT_FLOAT_EQ(u->referralAmount, 20.25f);
    EXPECT_FLOAT_EQ(u->cashAmount, 5.25f);
    // The second link has only a socialType, and the two entries together tie the numbers 1 and 3
    // to GOOGLE and GUEST.
    ASSERT_EQ(u->social.size(), 2u);
    EXPECT_EQ(u->social[0].socialId, "g-1");
    EXPECT_EQ(u->social[0].socialType, Social::SocialType::GOOGLE);
    EXPECT_EQ(u->social[0].accessToken, "at");
    EXPECT_EQ(u->social[1].socialType, Social::SocialType::GUEST);
    ASSERT_TRUE(u->refferBy);
    EXPECT_EQ(u->refferBy->id, 7);
    EXPECT_EQ(u->refferBy->userName, "ref");
    // Null leaves the pointer empty instead of creating a default user. Code that walks the chain
    // relies on this to find its end.
    EXPECT_FALSE(u->refferBy->refferBy);

    // A missing refferBy gives the same empty pointer as a null one, and a missing list is simply
    // empty.
    auto alone = RecordCodec::decode<User>(R"({"id":1})");
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->refferBy);
    EXPECT_THAT(alone->social, IsEmpty());
}

// Records carry tokens and passwords, and log lines may be kept or passed on, so a complaint may
// say which member was wrong but not what it held. Each value here has the wrong kind, which
// forces a line for each of the three members.
TEST_F(RecordCodecTest, LogLinesNameTheMemberButNeverItsValue) {
    auto u = RecordCodec::decode<User>(
        R"({"token":["s3cr3t-token"],"password":{"p":"hunter2-pass"},"refferBy":"ref-x-secret"})");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->token, "");
    EXPECT_EQ(u->password, "");
    EXPECT_FALSE(u->refferBy);
    // The expected order is the reverse of the order in the text, so the lines do not follow the
    // text's member order. A change in the order in which fields are read will show up here.
    ASSERT_THAT(lines, ElementsAre(HasSubstr("refferBy"), HasSubstr("password"), HasSubstr("token")));
    for (const std::string& line : lines) {
        EXPECT_THAT(line, Not(HasSubstr("s3cr3t")));
        EXPECT_THAT(line, Not(HasSubstr("hunter2")));
        EXPECT_THAT(line, Not(HasSubstr("ref-x")));
    }
}

// In this record data is a plain text, unlike the data of ApiBase, which takes any JSON value.
TEST_F(RecordCodecTest, UploadReply) {
    auto u = RecordCodec::decode<UploadImageData>(R"({"status":true,"message":"done","data":"p/1.jpg"})");
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->status);
    EXPECT_EQ(u->message, "done");
    EXPECT_EQ(u->data, "p/1.jpg");
}

// --- Tables and matches ------------------------------------------------------------------------------

TEST_F(RecordCodecTest, GamePlayerReadsRoomCategoryOnceIntoItsOwnField) {
    // GamePlayer declares a roomCategory that hides the one inherited from Responce. The single
    // JSON member must fill the derived field only, while the other reply members land in the
    // base.
    auto g = RecordCodec::decode<GamePlayer>(R"({
        "status": true, "roomStatus": true, "message": "m", "reason": "r", "roomCategory": 1,
        "GAME": {"id": 5, "gameType": 1, "gameName": "Quick", "gameSubType": 2, "minAmount": 1,
                 "maxAmount": 10, "winAmount": 18, "minPlayer": 2, "maxPlayer": 4},
        "PLAYER": [
          {"userName": "amy", "name": "Amy", "chips": 9.5, "image": "a", "level": 3, "noOfSkipTurn": 1,
           "pos": 0, "winPos": 0, "winAmount": 0, "status": 0,
           "pins": [{"id": 1, "currentPosition": 12, "moveble": true}, {"id": 2}, {"id": 3, "currentPosition": null}]},
          {"userName": "bob", "pos": 2, "status": 1},
          {"userName": "cy", "pins": null}
        ]})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->roomCategory, GamePlayer::RoomCategory::privates);
    // The cast reaches the hidden base field, which must still be 0. A value of 1 here would mean
    // that the member had been read twice.
    EXPECT_EQ(static_cast<const Responce&>(*g).roomCategory, 0);
    EXPECT_TRUE(g->status);
    EXPECT_TRUE(g->roomStatus);
    EXPECT_EQ(g->message, "m");
    EXPECT_EQ(g->reason, "r");
    EXPECT_EQ(g->GAME.id, 5);
    EXPECT_EQ(g->GAME.gameType, Game::GameType::FUN);
    EXPECT_EQ(g->GAME.gameName, "Quick");
    EXPECT_EQ(g->GAME.gameSubType, 2);
    EXPECT_FLOAT_EQ(g->GAME.maxAmount, 10.0f);
    EXPECT_FLOAT_EQ(g->GAME.winAmount, 18.0f);
    EXPECT_EQ(g->GAME.maxPlayer, 4);
    ASSERT_EQ(g->PLAYER.size(), 3u);
    const Player& amy = g->PLAYER[0];
    EXPECT_EQ(amy.name, "Amy");
    EXPECT_FLOAT_EQ(amy.chips, 9.5f);
    EXPECT_EQ(amy.level, 3);
    EXPECT_EQ(amy.noOfSkipTurn, 1);
    // Pins show why a default is not always zero: currentPosition starts at -1, and a missing or
    // null member keeps that. With 0, an unplaced pin would look as if it stood on position 0.
    ASSERT_EQ(amy.pins.size(), 3u);
    EXPECT_EQ(amy.pins[0].currentPosition, 12);
    EXPECT_TRUE(amy.pins[0].moveble);
    EXPECT_EQ(amy.pins[1].currentPosition, -1); // missing: the yard
    EXPECT_EQ(amy.pins[2].currentPosition, -1); // null: the yard
    EXPECT_FALSE(amy.pins[1].moveble);
    EXPECT_EQ(g->PLAYER[1].pos, 2);
    EXPECT_EQ(g->PLAYER[1].status, Player::PlayerStatus::DISCONNECT);
    EXPECT_THAT(g->PLAYER[1].pins, IsEmpty()); // no "pins" member
    EXPECT_THAT(g->PLAYER[2].pins, IsEmpty()); // null "pins"
    EXPECT_THAT(lines, IsEmpty());
}

// Reads one sample of each event in turn without clearing the log, so the single check on lines
// further down also covers the dice, pin and click records.
TEST_F(RecordCodecTest, TurnAndMoveEvents) {
    auto dice = RecordCodec::decode<DiceTrunData>(
        R"({"PLAYER":{"userName":"amy","pos":1},"MAX_TIME":15,"CURRENT_TIME":11,"message":"roll"})");
    ASSERT_TRUE(dice);
    EXPECT_EQ(dice->PLAYER.userName, "amy");
    EXPECT_EQ(dice->PLAYER.pos, 1);
    EXPECT_EQ(dice->MAX_TIME, 15);
    EXPECT_EQ(dice->CURRENT_TIME, 11);
    EXPECT_EQ(dice->message, "roll");

    // The dice value travels as a text, "6", and is compared as one. A position of -1 is also
    // valid when sent explicitly, and such a pin can still be marked moveble.
    auto pin = RecordCodec::decode<PinTrunData>(
        R"({"status":true,"DICE":"6","MAX_TIME":15,"CURRENT_TIME":9,
            "PLAYER":{"userName":"amy","pins":[{"id":1,"currentPosition":-1,"moveble":true}]}})");
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->status);
    EXPECT_EQ(pin->DICE, "6");
    EXPECT_EQ(pin->CURRENT_TIME, 9);
    ASSERT_EQ(pin->PLAYER.pins.size(), 1u);
    EXPECT_TRUE(pin->PLAYER.pins[0].moveble);

    auto click = RecordCodec::decode<PinClickResponceData>(
        R"({"status":true,"ROOM_NAME":"R1","PIN_ID":3,"BYTE_PIN":0,"DICE":"4","message":"",
            "PLAYER":{"userName":"bob"}})");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->ROOM_NAME, "R1");
    EXPECT_EQ(click->PIN_ID, 3);
    EXPECT_EQ(click->BYTE_PIN, 0);
    EXPECT_EQ(click->DICE, "4");
    EXPECT_EQ(click->PLAYER.userName, "bob");

    // Null and 5 both become an empty string, so the list keeps its four positions. Only the 5 is
    // reported, since null is an accepted way to give no value.
    auto rooms = RecordCodec::decode<ReconnectGame>(R"({"rooms":["R9","R10",null,5]})");
    ASSERT_TRUE(rooms);
    EXPECT_THAT(rooms->rooms, ElementsAre("R9", "R10", "", ""));
    EXPECT_THAT(lines, ElementsAre(HasSubstr("rooms[3]")));

    auto list = RecordCodec::decode<GameListResponse>(
        R"({"GAME":[{"id":1,"maxAmount":5,"maxPlayer":2},{"id":2,"maxAmount":10,"maxPlayer":4}]})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GAME.size(), 2u);
    EXPECT_EQ(list->GAME[1].id, 2);
    EXPECT_FLOAT_EQ(list->GAME[1].maxAmount, 10.0f);
    EXPECT_EQ(list->GAME[0].maxPlayer, 2);
}

// --- Private tables and bonuses ----------------------------------------------------------------------

TEST_F(RecordCodecTest, PrivateTablesAndBonuses) {
    // The numbers 2.5 and 5 go into float fields of the nested GAME, and gameType 0 must come out
    // as CASH.
    auto join = RecordCodec::decode<PrivateJoinData>(
        R"({"status":true,"CODE":"AB12","message":"joined","createdBy":"amy",
            "GAME":{"id":8,"minAmount":2.5,"maxAmount":5,"gameType":0,"maxPlayer":4}})");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->CODE, "AB12");
    EXPECT_EQ(join->createdBy, "amy");
    EXPECT_EQ(join->GAME.id, 8);
    EXPECT_FLOAT_EQ(join->GAME.minAmount, 2.5f);
    EXPECT_EQ(join->GAME.gameType, GAME::GameType::CASH);

    auto guests = RecordCodec::decode<PrivatePlayerList>(
        R"({"status":true,"createdBy":"amy","PLAYER":[{"image":"i","fullName":"Bob B","userName":"bob"}]})");
    ASSERT_TRUE(guests);
    EXPECT_TRUE(guests->status);
    EXPECT_EQ(guests->createdBy, "amy");
    ASSERT_EQ(guests->PLAYER.size(), 1u);
    EXPECT_EQ(guests->PLAYER[0].fullName, "Bob B");
    EXPECT_EQ(guests->PLAYER[0].image, "i");

    // cash is given once as a whole number and once with a fraction. The log check at the end
    // covers the three decodes of this test together.
    auto bonus = RecordCodec::decode<BonusResponce>(
        R"({"dailyBonus":true,"day":2,"list":[{"name":"Day 1","id":1,"cash":5},{"name":"Day 2","id":2,"cash":7.5}]})");
    ASSERT_TRUE(bonus);
    EXPECT_TRUE(bonus->dailyBonus);
    EXPECT_EQ(bonus->day, 2);
    ASSERT_EQ(bonus->list.size(), 2u);
    EXPECT_EQ(bonus->list[1].name, "Day 2");
    EXPECT_EQ(bonus->list[1].id, 2);
    EXPECT_FLOAT_EQ(bonus->list[1].cash, 7.5f);
    EXPECT_THAT(lines, IsEmpty());
}

// --- HTTP list replies -------------------------------------------------------------------------------

TEST_F(RecordCodecTest, LeaderboardAndAdvertSettings) {
    // The record types here are nested in Model, and their lists sit one level down, inside data.
    // The null full_name is there to show that it stays quiet at that depth as well.
    auto board = RecordCodec::decode<Model::LeaderBoardData>(
        R"({"status":true,"data":{"cLdr":[{"image":"a.png","amount":120.5,"id":3,"full_name":"Amy A"}],
                                   "lLdr":[{"id":4},{"id":5,"full_name":null}]}})");
    ASSERT_TRUE(board);
    ASSERT_EQ(board->data.cLdr.size(), 1u);
    EXPECT_EQ(board->data.cLdr[0].image, "a.png");
    EXPECT_FLOAT_EQ(board->data.cLdr[0].amount, 120.5f);
    EXPECT_EQ(board->data.cLdr[0].id, 3);
    EXPECT_EQ(board->data.cLdr[0].full_name, "Amy A");
    ASSERT_EQ(board->data.lLdr.size(), 2u);
    EXPECT_EQ(board->data.lLdr[1].id, 5);

    auto ads = RecordCodec::decode<Model::AdManageData>(
        R"({"data":{"id":1,"bannerAd":"b-1","interstitialAd":"i-1","rewardedAd":"r-1","adtype":2}})");
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->data.bannerAd, "b-1");
    EXPECT_EQ(ads->data.interstitialAd, "i-1");
    EXPECT_EQ(ads->data.rewardedAd, "r-1");
    EXPECT_EQ(ads->data.adtype, 2);

    // Model can also be decoded as a record itself, next to the types declared inside it.
    auto model = RecordCodec::decode<Model>(R"({"status":true,"message":"x"})");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->message, "x");
    EXPECT_THAT(lines, IsEmpty());
}

// --- Texts that are not records ----------------------------------------------------------------------

TEST_F(RecordCodecTest, TextsThatAreNoRecordGiveNoneAndOneLine) {
    // The list mixes two kinds of failure. Some texts are not valid JSON, such as the HTML page,
    // the cut-off object and the misspelled true; others are valid JSON but not an object, such as
    // 42 or the array. A null at the top is refused too, although a null member inside a record is
    // fine.
    const char* texts[] = {
        "",
        "<!DOCTYPE html><html></html>",
        R"({"status":true)",
        R"({"status":tru})",
        "[1,2,3]",
        "\"just text\"",
        "42",
        "null",
        "{\"message\":\"\xff\xfe\"}", // not UTF-8
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        lines.clear();
        // Unlike a bad member, a bad text gives no record at all, so callers must test the result
        // before using it. One line, no more, is logged for each text.
        EXPECT_FALSE(RecordCodec::decode<Responce>(text));
        EXPECT_EQ(lines.size(), 1u);
    }
}

// The requested type decides what the top of the text must be. A vector needs an array, so the
// single object in the last check is refused, just as an array is refused where one record is
// asked for.
TEST_F(RecordCodecTest, ListsOfRecordsDecodeAtTheTop) {
    auto pins = RecordCodec::decode<std::vector<Pin>>(R"([{"id":1,"currentPosition":5},{"id":2}])");
    ASSERT_TRUE(pins);
    ASSERT_EQ(pins->size(), 2u);
    EXPECT_EQ((*pins)[0].currentPosition, 5);
    EXPECT_EQ((*pins)[1].currentPosition, -1);
    EXPECT_FALSE(RecordCodec::decode<std::vector<Pin>>(R"({"id":1})"));
}

// Two limits guard the recursion through refferBy: one in the parser, which rejects the text, and
// one in the reader, which keeps the outer levels and drops the rest.
TEST_F(RecordCodecTest, NestingIsBounded) {
    // Too deep for the parser: refused as a whole.
    std::string deep;
    // Builds 200 objects around an innermost {}, with as many closing braces added afterwards. The
    // text is well formed, so depth is the only reason for refusing it.
    for (int i = 0; i < 200; ++i)
        deep += R"({"refferBy":)";
    deep += "{}";
    for (int i = 0; i < 200; ++i)
        deep += "}";
    EXPECT_FALSE(RecordCodec::decode<User>(deep));
    EXPECT_THAT(lines, ElementsAre(HasSubstr("not valid JSON")));

    // A value built in memory is not bounded by the parser; the reader stops following it.
    lines.clear();
    // Starts with id 1 and wraps it 300 times, giving 301 users in all. Each round copies the
    // value so far into a new object, and the last round, with i at 299, sets the outermost id to
    // 301.
    boost::json::value v = boost::json::object{{"id", 1}};
    for (int i = 0; i < 300; ++i)
        v = boost::json::object{{"refferBy", v}, {"id", i + 2}};
    // fromJson takes a value that is already parsed, so the parser's limit plays no part here.
    auto u = RecordCodec::fromJson<User>(v);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->id, 301);
    int levels = 0;
    // Walks from the outermost user until the empty pointer that ends the chain.
    for (const User* p = &*u; p; p = p->refferBy.get())
        ++levels;
    // The outermost user is counted as well, hence the extra one. Cutting the chain costs a single
    // line, not one for each level dropped.
    EXPECT_LE(levels, RecordCodec::maxDepth + 1);
    EXPECT_THAT(lines, ElementsAre(HasSubstr("nested deeper")));
}

// Each of the 1000 numbers is wrong where a text is expected. The list keeps its full length with
// empty strings, but the log must stay short, so that one bad message cannot fill it.
TEST_F(RecordCodecTest, AFloodOfBadMembersEndsInASummaryLine) {
    std::string text = R"({"rooms":[)";
    for (int i = 0; i < 1000; ++i)
        text += (i ? ",1" : "1");
    text += "]}";
    auto r = RecordCodec::decode<ReconnectGame>(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rooms.size(), 1000u);
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 10u);
    // The last line stands for the members that were not named one by one.
    EXPECT_THAT(lines.back(), HasSubstr("further members"));
}

// JSON text can hold a number no double holds (1e400); such a member is unreadable like any other:
// the rest of the record is read, the member keeps its default, one log line names it, and no text
// written afterwards carries a non-finite number.
TEST_F(RecordCodecTest, NumbersBeyondDoubleRangeSpoilOnlyTheirMember) {
    struct Case {
        const char* member;
        const char* value;
        const char* path; // named by the log line
    };
    const Case cases[] = {
        {"totalAmount", "1e400", "totalAmount"},                                        // float
        {"depositeAmount", "-1e400", "depositeAmount"},                                 // float
        {"id", "1e99999", "id"},                                                        // int
        {"fullName", "1E400", "fullName"},                                              // text
        {"emailVerify", "-1e400", "emailVerify"},                                       // bool
        {"refferBy", R"({"id":3,"cashAmount":1e400})", "refferBy.cashAmount"},          // nested record
        {"social", R"([{"socialId":"g","socialType":1e400}])", "social[0].socialType"}, // enumeration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        lines.clear();
        // The first case gives
        // {"userName":"asha","cashAmount":12.5,"totalAmount":1e400,"bot":true}. The bad member
        // stands between good ones, so bot being true proves that reading went on after it.
        const std::string text = std::string(R"({"userName":"asha","cashAmount":12.5,")") + c.member +
                                 "\":" + c.value + R"(,"bot":true})";
        auto u = RecordCodec::decode<User>(text);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->userName, "asha");
        EXPECT_FLOAT_EQ(u->cashAmount, 12.5f);
        EXPECT_TRUE(u->bot);
        // These defaults hold in each round, because a member is either the unreadable one or not
        // in the text.
        EXPECT_FLOAT_EQ(u->totalAmount, 0.0f);
        EXPECT_FLOAT_EQ(u->depositeAmount, 0.0f);
        EXPECT_EQ(u->id, 0);
        EXPECT_EQ(u->fullName, "");
        EXPECT_FALSE(u->emailVerify);
        // Set only in the round with the nested record, where the inner user must survive with
        // cashAmount at 0. The social check below works the same way.
        if (u->refferBy) {
            EXPECT_FLOAT_EQ(u->refferBy->cashAmount, 0.0f);
        }
        if (!u->social.empty()) {
            EXPECT_EQ(u->social[0].socialType, Social::SocialType::NORMAL);
        }
        // The path names the innermost member, such as refferBy.cashAmount, and not just the outer
        // one that contains it.
        EXPECT_THAT(lines, ElementsAre(AllOf(HasSubstr(std::string("member ") + c.path),
                                             HasSubstr("beyond the range of a double"))));
        // JSON has no spelling for infinity, so an infinite value left in the record would make
        // the written text unreadable.
        EXPECT_NO_THROW(boost::json::parse(RecordCodec::encode(*u)));
    }

    // A member that keeps any JSON value keeps the rest of it, with null in place of the number, so
    // that the screens can write it out and read it again.
    lines.clear();
    // The good number beside the bad one and the later member n must survive. The null keeps the
    // list at two elements, so positions do not shift.
    auto a = RecordCodec::decode<ApiBase>(R"({"status":true,"code":200,"data":{"list":[1,1e400],"n":2}})");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->status);
    EXPECT_EQ(a->code, 200);
    EXPECT_EQ(a->data, boost::json::parse(R"({"list":[1,null],"n":2})"));
    EXPECT_THAT(lines, ElementsAre(AllOf(HasSubstr("member data.list[1]"), HasSubstr("read as null"))));
    const std::string again = RecordCodec::encode(*a);
    EXPECT_EQ(boost::json::parse(again).at("data"), boost::json::parse(R"({"list":[1,null],"n":2})"));

    // A value the program itself put there is written as null too, after one line.
    lines.clear();
    ApiBase made;
    // Infinity is put in directly, without passing through decode, so only the writer can catch
    // it.
    made.data = boost::json::object{{"x", std::numeric_limits<double>::infinity()}, {"y", 1}};
    const std::string out = RecordCodec::encode(made);
    EXPECT_EQ(boost::json::parse(out).at("data"), boost::json::parse(R"({"x":null,"y":1})")) << out;
    EXPECT_THAT(lines, ElementsAre(AllOf(HasSubstr("data.x"), HasSubstr("written as null"))));
}

// --- Writing -----------------------------------------------------------------------------------------

TEST_F(RecordCodecTest, EncodesEveryMemberCompactly) {
    // Compared as exact text, which fixes the member order, the absence of spaces and the default
    // of -1 all at once.
    EXPECT_EQ(RecordCodec::encode(Pin{}), R"({"id":0,"currentPosition":-1,"moveble":false})");
    Bonus b;
    b.name = "Day \"1\"";
    b.id = 1;
    // Widened to a double, 0.1f is 0.10000000149011612, and writing that out would not compare
    // equal to the parsed 0.1.
    b.cash = 0.1f;
    // The float goes out as the short decimal it stands for, not as its binary expansion.
    EXPECT_EQ(boost::json::parse(RecordCodec::encode(b)),
              boost::json::parse(R"({"name":"Day \"1\"","id":1,"cash":0.1})"));
    // Empty texts are written and not left out, and the enumeration goes out as its number.
    ChatData c;
    c.type = ChatData::ChatType::EMOJI;
    EXPECT_EQ(RecordCodec::encode(c), R"({"MESSAGE":"","ROOM_NAME":"","from":"","to":"","type":1})");
}

// Encodes a record, reads it back and encodes it again. Comparing the two texts checks the written
// members without listing them, and a few fields are then checked directly in case both texts
// share the same loss.
TEST_F(RecordCodecTest, EncodedRecordsReadBackTheSame) {
    GamePlayer g;
    g.status = true;
    g.message = "caf\xc3\xa9";
    g.roomCategory = GamePlayer::RoomCategory::tourna;
    g.GAME.id = 4;
    g.GAME.winAmount = 18.75f;
    Player p;
    p.userName = "amy";
    p.status = Player::PlayerStatus::WINNER;
    p.pins = {Pin{1, 56, false}, Pin{2, -1, true}};
    // The second player is left at its defaults, so untouched records are covered by the round
    // trip too.
    g.PLAYER = {p, Player{}};

    std::string text = RecordCodec::encode(g);
    // The hidden member of the base is not written a second time.
    EXPECT_EQ(text.find("\"roomCategory\""), text.rfind("\"roomCategory\""));
    auto back = RecordCodec::decode<GamePlayer>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordCodec::encode(*back), text);
    EXPECT_EQ(back->roomCategory, GamePlayer::RoomCategory::tourna);
    EXPECT_EQ(back->PLAYER[0].pins[1].currentPosition, -1);
    EXPECT_EQ(back->PLAYER[0].status, Player::PlayerStatus::WINNER);

    User u;
    u.id = 1;
    // emplace creates the referrer inside u and returns a reference to it. That inner user has no
    // referrer of its own, and the round trip must not invent one.
    u.refferBy.emplace().id = 2;
    auto ub = RecordCodec::decode<User>(RecordCodec::encode(u));
    ASSERT_TRUE(ub);
    ASSERT_TRUE(ub->refferBy);
    EXPECT_EQ(ub->refferBy->id, 2);
    EXPECT_FALSE(ub->refferBy->refferBy);
    EXPECT_THAT(lines, IsEmpty());
}

} // namespace
