// The board scene's geometry and BoardView's lookups, set-up, layering and spreading.
#include "match/BoardView.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/Image.hpp"
#include "frontend/headless/HeadlessAdService.hpp"
#include "match/LayersMaintain.hpp"
#include "match/PlayerView.hpp"
#include "scenes/BoardFixture.hpp"
#include "services/AdManager.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::engine::Vec3;
using ludo::match::BoardView;
using ludo::match::LayersMaintain;
using ludo::match::PinView;
using ludo::testsupport::BoardFixture;
using PinColor = PinView::PinColor;

// The order matters. Index c doubles as the colour number in this file: it sets the loop start at
// 13 * c, picks the hangers c * 4 + k, and has to agree with the names array used for the layout
// file.
constexpr std::array<PinColor, 4> kColors{PinColor::RED, PinColor::GREEN, PinColor::YELLOW, PinColor::BLUE};

/// The anchor a colour's position must use: the loop formula, then the home columns, which the anchor
/// list holds in the order red, yellow, blue, green (six anchors each, from 52).
int expectedAnchor(int color, int position) {
    // Each colour walks 51 of the 52 loop squares, starting 13 squares after the colour before it.
    // Green (1) at position 38 gives 51, and at 39 it gives 52 % 52 = 0, so the modulo carries it
    // over the seam.
    if (position <= 50) return (position + 13 * color) % 52;
    const int listOrder[] = {0, 3, 1, 2}; // red, green, yellow, blue -> place in the list
    // Position 51 is the first square of the column and 56 the last. Blue (3) at 51 gives 52 + 6 *
    // 2 + 0 = 64, and green (1) at 56 gives 52 + 6 * 3 + 5 = 75, the last anchor.
    return 52 + 6 * listOrder[color] + (position - 51);
}

// Compares by pointer, so it tells which anchor object was returned and not merely where it lies.
// The -1 for an object outside the list can never equal an expected anchor, so a wrong lookup
// fails the comparison.
int anchorIndex(BoardView& b, const GameObject* square) {
    for (std::size_t i = 0; i < b.pathSquares.size(); ++i)
        if (b.pathSquares[i] == square) return static_cast<int>(i);
    return -1;
}

// Measures in the plane of the board; z is left out, so a difference in depth does not count as
// distance.
float distance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class BoardViewTest : public BoardFixture {};

TEST_F(BoardViewTest, EveryColourWalksTheLoopFormulaAndItsOwnHomeColumn) {
    auto& b = loadBoard();
    // 52 loop squares plus four home columns of six. It is an ASSERT because the rest of the test
    // depends on that list.
    ASSERT_EQ(b.pathSquares.size(), 76u);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE("colour " + std::to_string(c));
        PinView& p = pin(kColors[c], 0);
        // Changing the number is enough here: currentObject works from currentPositon, so the
        // piece need not be moved first.
        for (int position = 0; position <= 56; ++position) {
            p.currentPositon = position;
            EXPECT_EQ(anchorIndex(b, b.currentObject(p)), expectedAnchor(c, position))
                << "position " << position;
        }
        // The loop square just before the colour's start is never on its path.
        const int beforeStart = (13 * c + 51) % 52;
        // A colour leaves the loop after position 50, one square short of a full round. For green
        // the square left out is (13 + 51) % 52 = 12, right before its start at 13.
        for (int anchor : b.pathOf(kColors[c]))
            EXPECT_NE(anchor, beforeStart);
        // -1 means the piece is in its yard, which is not a square of the path, so there is no
        // object to return.
        p.currentPositon = -1;
        EXPECT_EQ(b.currentObject(p), nullptr);
    }
}

TEST_F(BoardViewTest, GreenPieceCrossesTheLoopsSeamAndEntersItsColumn) {
    auto& b = loadBoard();
    PinView& g = pin(PinColor::GREEN, 0);
    // The anchors are written out by hand rather than taken from expectedAnchor, so a mistake in
    // that formula cannot hide here: 38 + 13 = 51, then 0 after the seam, 63 % 52 = 11, and the
    // first square of green's column.
    const std::vector<std::pair<int, int>> cases{{38, 51}, {39, 0}, {50, 11}, {51, 70}};
    for (auto [position, anchor] : cases) {
        g.currentPositon = position;
        EXPECT_EQ(anchorIndex(b, b.currentObject(g)), anchor) << "position " << position;
    }
    // Red's column comes first in the anchor list and green's last, although green is the second
    // colour. Checking both catches a lookup that assumes the columns follow the colour numbers.
    PinView& r = pin(PinColor::RED, 0);
    r.currentPositon = 51;
    EXPECT_EQ(anchorIndex(b, b.currentObject(r)), 52);
}

TEST_F(BoardViewTest, EveryPathStepsToANeighbouringSquareOfTheBoardsArt) {
    auto& b = loadBoard();
    for (int c = 0; c < 4; ++c) {
        const auto& path = b.pathOf(kColors[c]);
        // Stops at 55 because each pass also reads position + 1, and 56 is the last position of a
        // path.
        for (int position = 0; position < 56; ++position) {
            const Vec3 from = b.pathSquares[path[position]]->transform().localPosition;
            const Vec3 to = b.pathSquares[path[position + 1]]->transform().localPosition;
            // A neighbouring square, or the diagonal step round an inner corner of the cross.
            const float d = distance(from, to);
            // Neighbouring square centres lie 72 units apart. The small tolerance only absorbs
            // float rounding.
            const bool straight = std::fabs(d - 72.0f) < 0.01f;
            // A diagonal step is 72 * sqrt(2), about 101.8 units. The bound of 400 on both
            // coordinates accepts one only when it starts in the inner part of the board, so a
            // diagonal jump from the outer end of an arm still fails.
            const bool corner = std::fabs(d - 72.0f * std::sqrt(2.0f)) < 0.01f && std::fabs(from.x) < 400 &&
                                std::fabs(from.y) < 400;
            EXPECT_TRUE(straight || corner) << "colour " << c << " position " << position << ": " << d;
        }
    }
    // The art's own square centres (pixels from the top left of the 1080 px board) agree with the anchors.
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/assets/sprites/Board/layout.json");
    // Parsing the text of a file that did not open would fail with a far less helpful error, so
    // the test ends here.
    ASSERT_TRUE(in) << "the board's layout file is missing";
    std::stringstream text;
    text << in.rdbuf();
    const auto layout = boost::json::parse(text.str()).as_object();
    const auto& squares = layout.at("squares").as_array();
    ASSERT_EQ(squares.size(), 76u);
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const auto& xy = squares[i].as_array();
        const Vec3 at = b.pathSquares[i]->transform().localPosition;
        // The layout counts pixels from the top left with y downwards, while the anchors count
        // from the centre with y upwards. Pixel (0, 0) therefore becomes (-540, 540), and (540,
        // 540) becomes the origin.
        EXPECT_NEAR(at.x, xy[0].to_number<double>() - 540.0, 0.01) << "anchor " << i;
        EXPECT_NEAR(at.y, 540.0 - xy[1].to_number<double>(), 0.01) << "anchor " << i;
    }
    const char* names[] = {"red", "green", "yellow", "blue"};
    for (int c = 0; c < 4; ++c) {
        const auto& rests = layout.at("yards").at(names[c]).as_array();
        for (int k = 0; k < 4; ++k) {
            // Hangers are stored in blocks of four per colour number, so yellow (2) has 8 to 11.
            // The layout file is looked up by colour name, which is why names must stay in the
            // order of kColors.
            const Vec3 at = b.pinHangers[c * 4 + k]->transform().localPosition;
            EXPECT_NEAR(at.x, rests[k].as_array()[0].to_number<double>() - 540.0, 0.01);
            EXPECT_NEAR(at.y, 540.0 - rests[k].as_array()[1].to_number<double>(), 0.01);
        }
    }
}

TEST_F(BoardViewTest, SetUpTurnsTheBoardSoTheUsersColourIsSeatZero) {
    // `local` is the colour number the user should get, and `turn` the board's rotation in
    // degrees.
    struct Case {
        const char* pinColor;
        int local;
        float turn;
    };
    // Each step in colour number turns the board by another 90 degrees. The purple name matches no
    // colour and must fall back to red with an unturned board.
    const std::vector<Case> cases{{"RedPinToggle", 0, 0},
                                  {"GreenPinToggle", 1, 90},
                                  {"YellowPinToggle", 2, 180},
                                  {"BluePinToggle", 3, 270},
                                  {"PurplePinToggle", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinColor);
        auto& b = loadBoard(c.pinColor);
        EXPECT_EQ(static_cast<int>(b.diceColor), c.local);
        EXPECT_FLOAT_EQ(b.gameObject().transform().localRotation, c.turn);
        for (int i = 0; i < 4; ++i) {
            // Seats follow the colour order starting from the user's colour. For yellow (2), seats
            // 0 to 3 hold colours 2, 3, 0 and 1.
            const int seatColor = (c.local + i) % 4;
            EXPECT_EQ(static_cast<int>(b.playerViews[i].diceColor), seatColor);
            ASSERT_EQ(b.playerViews[i].pinViewList.size(), 4u);
            for (auto* p : b.playerViews[i].pinViewList)
                EXPECT_EQ(static_cast<int>(p->pinColor), seatColor);
            EXPECT_EQ(b.playerViews[i].colorBox, b.boxOf(static_cast<PinColor>(seatColor)));
            EXPECT_EQ(b.playerViews[i].colorBox->gameObject().parent(), b.playerViews[i].place);
        }
        // The user's yard lands at the bottom left of the screen, and every piece stands upright in its yard.
        const Vec3 userYard = b.colorObject(b.diceColor).hangerBox->transform().position();
        // Uses the world position, which includes the board's turn; the local position of a yard
        // would differ from colour to colour. The limit of -200 is loose, since only the corner
        // matters.
        EXPECT_LT(userYard.x, -200);
        EXPECT_LT(userYard.y, -200);
        // pinList and pinHangers run in parallel: piece j rests on hanger j.
        for (std::size_t j = 0; j < b.pinList.size(); ++j) {
            EXPECT_LT(distance(b.pinList[j]->transform().position(), b.pinHangers[j]->transform().position()),
                      0.01f);
            // This is the world rotation. On a board turned by 90 degrees a piece must be turned
            // back by the same amount to stay upright.
            EXPECT_NEAR(b.pinList[j]->transform().rotation(), 0.0f, 0.01f);
        }
    }
}

TEST_F(BoardViewTest, SeatCountHidesTheUnusedSeatsAndTheirPieces) {
    struct Case {
        const char* playerType;
        int active;
        bool seat1;
        bool seat3;
    };
    // Two players sit opposite each other in seats 0 and 2; the third takes seat 1 and the fourth
    // seat 3.
    const std::vector<Case> cases{{"2playerToggle", 2, false, false},
                                  {"3playerToggle", 3, true, false},
                                  {"4playerToggle", 4, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playerType);
        auto& b = loadBoard("BluePinToggle", c.playerType);
        EXPECT_EQ(b.noOfPlayerActiveForLocalPlayer, c.active);
        const bool shown[] = {true, c.seat1, true, c.seat3};
        for (int i = 0; i < 4; ++i) {
            // activeSelf reads an object's own flag and ignores its parents, so the seat's place
            // and each of its pieces have to be switched off individually.
            EXPECT_EQ(b.playerViews[i].place->activeSelf(), shown[i]) << "seat " << i;
            for (auto* p : b.playerViews[i].pinViewList)
                EXPECT_EQ(p->gameObject().activeSelf(), shown[i]) << "seat " << i;
        }
    }
}

TEST_F(BoardViewTest, LookupsFindTheFirstPieceWithAnIdAndNothingForAnUnknownOne) {
    auto& b = loadBoard();
    EXPECT_EQ(b.GetPinById(0), b.pinList[0]) << "before the first refresh every piece has id 0";
    numberPieces();
    // Numbering starts at 1 in list order, so id 7 belongs to index 6.
    EXPECT_EQ(b.GetPinById(7), b.pinList[6]);
    EXPECT_EQ(b.GetPinById(99), nullptr);
}

/// Which layer a piece's parent is.
int layerOf(BoardView& b, const PinView& p) {
    // The index in pinLayer stands for the drawing order, a higher one being drawn later. A piece
    // whose parent is not a layer gives -1.
    for (std::size_t i = 0; i < b.pinLayer.size(); ++i)
        if (p.gameObject().parent() == b.pinLayer[i]) return static_cast<int>(i);
    return -1;
}

TEST_F(BoardViewTest, PiecesNearerTheBottomOfTheScreenAreDrawnLaterInEveryTurn) {
    for (const char* colour : {"RedPinToggle", "GreenPinToggle", "YellowPinToggle", "BluePinToggle"}) {
        SCOPED_TRACE(colour);
        auto& b = loadBoard(colour);
        PinView& p = pin(PinColor::RED, 0);
        // Every square a red piece can stand on, with the layer the board gives it and its height on screen.
        std::vector<std::pair<float, int>> seen;
        // Home (56) is left out because its layer comes from a different rank, which the next test
        // covers.
        for (int position = 0; position <= 55; ++position) {
            putAt(p, position);
            // Takes the height on screen from the world position, so the same squares are ranked
            // differently under each turn of the board.
            seen.emplace_back(p.transform().position().y, layerOf(b, p));
        }
        for (const auto& [ya, la] : seen)
            for (const auto& [yb, lb] : seen)
                if (ya < yb - 1) {
                    // Strictly greater, so two rows may not share a layer. The slack of one unit
                    // in the condition keeps squares of the same row, which differ only by
                    // rounding after the turn, from being compared.
                    EXPECT_GT(la, lb) << "screen heights " << ya << " and " << yb;
                }
    }
}

TEST_F(BoardViewTest, LayerNumbersMapToContainersByTheUsersColour) {
    // Yellow turns the board half round: the top rank goes last, the bottom rank first.
    auto& b = loadBoard("YellowPinToggle");
    // A red piece on yellow's board shows that the mapping depends on the user's colour and not on
    // the colour of the piece.
    PinView& p = pin(PinColor::RED, 0);
    for (int position = 0; position <= 55; ++position) {
        putAt(p, position);
        const auto* lm = b.currentObject(p)->getComponent<LayersMaintain>();
        ASSERT_NE(lm, nullptr);
        // Ranks run from 1 and containers from 0. On the half-turned board rank 1 goes to 14 and
        // rank 15 to 0, which the two checks below spell out.
        EXPECT_EQ(layerOf(b, p), 15 - lm->layerOrderNo);
        if (lm->layerOrderNo == 15) {
            EXPECT_EQ(layerOf(b, p), 0);
        }
        if (lm->layerOrderNo == 1) {
            EXPECT_EQ(layerOf(b, p), 14);
        }
    }
    // Home uses the other rank whatever the colour.
    auto& red = loadBoard("RedPinToggle");
    PinView& h = pin(PinColor::RED, 0);
    // The position is set first, since both the placement and the layer choice for a finished
    // piece depend on it.
    h.currentPositon = 56;
    red.placePin(h);
    red.setLayerForWinnerpin(h);
    const auto* lm = red.currentObject(h)->getComponent<LayersMaintain>();
    // If both ranks were equal on this square, the check below would pass whichever rank was used.
    EXPECT_NE(lm->layerleftOrderNo, lm->layerOrderNo) << "the home square should tell the two rules apart";
    EXPECT_EQ(layerOf(red, h), lm->layerleftOrderNo - 1);
}

TEST_F(BoardViewTest, SharedSquaresSpreadAcrossTheScreenInEveryTurn) {
    // Row n - 1 holds the offsets for n pieces, in group order. The steps are 35 for two pieces,
    // 23 for three and 17 for four, so the line grows more slowly than the group.
    const std::vector<std::vector<float>> offsets{
        {0.0f}, {17.5f, -17.5f}, {23.5f, 0.5f, -22.5f}, {26.5f, 9.5f, -7.5f, -24.5f}};
    // Offsets are applied in the board's own axes. With the board turned by 0 or 180 degrees its x
    // axis runs across the screen; at 90 or 270 degrees its y axis does.
    struct Turn {
        const char* pinColor;
        bool alongX;
    };
    for (Turn t : {Turn{"RedPinToggle", true}, Turn{"GreenPinToggle", false}, Turn{"YellowPinToggle", true},
                   Turn{"BluePinToggle", false}}) {
        auto& b = loadBoard(t.pinColor);
        for (std::size_t n = 1; n <= 4; ++n) {
            SCOPED_TRACE(std::string(t.pinColor) + ", " + std::to_string(n) + " pieces");
            // Pieces of different colours on loop anchor 8: red 8, green 47, yellow 34, blue 21.
            const int positions[] = {8, 47, 34, 21};
            std::vector<PinView*> group;
            for (std::size_t k = 0; k < n; ++k) {
                PinView& p = pin(kColors[k], 1);
                putAt(p, positions[k]);
                // Starts from full size, so the scale checked below is the work of combinePinSit
                // and not left over from the pass before.
                p.transform().setLocalScale(1.0f);
                group.push_back(&p);
            }
            const Vec3 centre = b.pathSquares[8]->transform().localPosition;
            b.combinePinSit(group);
            for (std::size_t k = 0; k < n; ++k) {
                const Vec3 at = group[k]->transform().localPosition;
                const float along = t.alongX ? at.x - centre.x : at.y - centre.y;
                const float across = t.alongX ? at.y - centre.y : at.x - centre.x;
                EXPECT_FLOAT_EQ(along, offsets[n - 1][k]);
                EXPECT_FLOAT_EQ(across, 0.0f);
                EXPECT_FLOAT_EQ(group[k]->transform().localScale.x, n > 1 ? 0.7f : 1.0f);
            }
            // On screen the line runs across: the pieces differ in x, not in height.
            if (n > 1) {
                const Vec3 first = group.front()->transform().position();
                const Vec3 last = group.back()->transform().position();
                // Confirms in world coordinates what the local offsets should add up to. The
                // narrowest line, that of two pieces, is 35 long, so 30 leaves room for rounding.
                EXPECT_NEAR(first.y, last.y, 0.01f);
                EXPECT_GT(std::fabs(first.x - last.x), 30.0f);
            }
            // Sends the group back to its yards so that the next, larger group starts from an
            // empty square.
            for (auto* p : group)
                putAt(*p, -1);
        }
    }
}

TEST_F(BoardViewTest, RegroupingSpreadsEverySharedSquareInListOrder) {
    auto& b = loadBoard("GreenPinToggle");
    // Three pieces on loop anchor 30 (red 30, green 17, blue 43), two on anchor 5 (red 5, yellow 31),
    // one alone on anchor 40.
    putAt(pin(PinColor::RED, 0), 30);
    putAt(pin(PinColor::GREEN, 2), 17);
    putAt(pin(PinColor::BLUE, 1), 43);
    putAt(pin(PinColor::RED, 1), 5);
    putAt(pin(PinColor::YELLOW, 0), 31);
    putAt(pin(PinColor::YELLOW, 3), 14);
    // Takes no group: it has to find the shared squares itself from where the pieces stand.
    b.setCombinePinOnReconnect();
    // Green's board is turned by 90 degrees, so the spread shows in local y.
    auto offsetOf = [&](PinView& p, int anchor) {
        return p.transform().localPosition.y - b.pathSquares[anchor]->transform().localPosition.y;
    };
    EXPECT_FLOAT_EQ(offsetOf(pin(PinColor::RED, 0), 30), 23.5f);
    EXPECT_FLOAT_EQ(offsetOf(pin(PinColor::GREEN, 2), 30), 0.5f);
    EXPECT_FLOAT_EQ(offsetOf(pin(PinColor::BLUE, 1), 30), -22.5f);
    EXPECT_FLOAT_EQ(offsetOf(pin(PinColor::RED, 1), 5), 17.5f);
    EXPECT_FLOAT_EQ(offsetOf(pin(PinColor::YELLOW, 0), 5), -17.5f);
    // Position 14 of yellow is anchor 14 + 26 = 40, which it has to itself, so it stays centred
    // and keeps its full size.
    EXPECT_FLOAT_EQ(offsetOf(pin(PinColor::YELLOW, 3), 40), 0.0f);
    EXPECT_FLOAT_EQ(pin(PinColor::YELLOW, 3).transform().localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(pin(PinColor::BLUE, 1).transform().localScale.x, 0.7f);
}

TEST_F(BoardViewTest, InstantPlacementPutsYardPiecesOnTheirRests) {
    auto& b = loadBoard();
    PinView& p = pin(PinColor::BLUE, 2);
    putAt(p, 12);
    // Blue's path starts at anchor 39, so position 12 is anchor 51, the last square before the
    // seam.
    EXPECT_LT(distance(p.transform().position(), b.pathSquares[(12 + 39) % 52]->transform().position()),
              0.01f);
    p.currentPositon = -1;
    // Changing currentPositon does not move the piece; placePin brings it to the place that
    // belongs to the number.
    b.placePin(p);
    EXPECT_LT(distance(p.transform().position(), p.hanger->transform().position()), 0.01f);
}

} // namespace

namespace {

TEST_F(BoardViewTest, SeatLookupsByPieceAndByUserName) {
    auto& b = loadBoard("GreenPinToggle", "4playerToggle");
    EXPECT_EQ(b.findPlayerViewByPinId(0), b.seatView(0)) << "before numbering every piece has id 0";
    numberPieces();
    for (PinView* pin : b.pinList) {
        SCOPED_TRACE(pin->id);
        // The seat found must agree with the piece in both ways: by colour, and by holding that
        // very piece in its own list.
        ludo::match::PlayerView* seat = b.findPlayerViewByPinId(pin->id);
        ASSERT_NE(seat, nullptr);
        EXPECT_EQ(seat->diceColor, pin->pinColor);
        EXPECT_NE(std::find(seat->pinViewList.begin(), seat->pinViewList.end(), pin),
                  seat->pinViewList.end());
    }
    // Sixteen pieces are numbered from 1, so 17 is the first id that belongs to none of them.
    EXPECT_EQ(b.findPlayerViewByPinId(17), nullptr);

    // Seats 1 and 3 share a name to show which one wins, and seat 0 is left without one. The
    // lookups below also show that case counts.
    b.seatView(1)->userName = "bob";
    b.seatView(2)->userName = "carol";
    b.seatView(3)->userName = "bob";
    EXPECT_EQ(b.findPlayerViewByUsername("carol"), b.seatView(2));
    EXPECT_EQ(b.findPlayerViewByUsername("bob"), b.seatView(1)) << "the first seat of that name";
    EXPECT_EQ(b.findPlayerViewByUsername("Bob"), nullptr);
    EXPECT_EQ(b.findPlayerViewByUsername(""), nullptr) << "seat 0 is empty, and an empty seat is nobody";
}

TEST_F(BoardViewTest, EveryBoardStartRequestsBothBannersAndTheFullScreenAdvert) {
    using Call = ludo::frontend::HeadlessAdService::Call;
    // The cast to a reference throws if another advert service is installed, so the test cannot
    // run on without the recorded calls.
    auto& ads = dynamic_cast<ludo::frontend::HeadlessAdService&>(*ludo::engine::Services::instance().adverts);
    for (const char* scene : {"Board", "LocalPlayerBoard", "withComputerPlayerBoard"}) {
        SCOPED_TRACE(scene);
        // The service outlives the scene change, so calls and flags from the previous board would
        // otherwise satisfy the checks for this one.
        ads.calls.clear();
        ads.bannerShown[0] = ads.bannerShown[1] = false;
        loadBoard("RedPinToggle", "2playerToggle", scene);
        ASSERT_NE(ludo::services::AdManager::instance, nullptr);
        // Read after the scene has loaded, so that the ids come from the manager this board uses.
        const std::string unit = ludo::services::AdManager::instance->bannerID;
        const std::string full = ludo::services::AdManager::instance->fullScreenAddID;
        // Looks for an exact call anywhere in the record; the order of the requests does not
        // matter.
        auto asked = [&](const Call& c) {
            return std::find(ads.calls.begin(), ads.calls.end(), c) != ads.calls.end();
        };
        // Both banners use the same unit id, so the position in front of it is what tells the two
        // requests apart.
        EXPECT_TRUE(asked({"loadBanner", "Middle:" + unit}));
        EXPECT_TRUE(asked({"loadBanner", "Bottom:" + unit}));
        EXPECT_TRUE(asked({"loadInterstitial", full}));
        EXPECT_TRUE(ads.bannerShown[0]) << "the bottom banner shows during the game";
        EXPECT_FALSE(ads.bannerShown[1]) << "the middle banner waits for the leave dialog";
    }
}

} // namespace
