#include "scenes/BoardScene.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "match/BoardView.hpp"
#include "match/LayersMaintain.hpp"
#include "match/PinView.hpp"
#include "match/Timer.hpp"
#include "model/Constants.hpp"
#include "offline/LocalBoardView.hpp"
#include "scenes/DialogPrefabs.hpp"
#include "scenes/MatchPrefabs.hpp"
#include "scenes/SceneKit.hpp"
#include "scenes/SeatPanel.hpp"
#include "scenes/SettingPanel.hpp"

namespace ludo::scenes {

using engine::GameObject;
using engine::Image;
using match::BoardView;
using match::LayersMaintain;
using match::PinView;
using PinColor = PinView::PinColor;
using namespace kit;

namespace {

/// A grid cell: column from the left, row from the bottom, both 0-14.
struct Cell {
    int c = 0;
    int r = 0;
};

constexpr int gridSize = 15;
constexpr const char* colorNames[] = {"Red", "Green", "Yellow", "Blue"};
constexpr const char* spriteColor[] = {"red", "green", "yellow", "blue"};

engine::Vec3 centreOf(Cell cell) {
    return {(cell.c - 7) * boardSquare, (cell.r - 7) * boardSquare, 0};
}

/// The loop in the direction of travel (clockwise on screen), from red's start square.
std::vector<Cell> loopCells() {
    std::vector<Cell> cells;
    auto run = [&](Cell from, int dc, int dr, int n) {
        for (int i = 0; i < n; ++i)
            cells.push_back({from.c + dc * i, from.r + dr * i});
    };
    run({6, 1}, 0, 1, 5);   // 0-4: up the bottom arm's left lane
    run({5, 6}, -1, 0, 6);  // 5-10: out along the left arm's lower lane
    run({0, 7}, 0, 0, 1);   // 11: the left arm's end
    run({0, 8}, 1, 0, 6);   // 12-17: back along its upper lane (green starts at 13)
    run({6, 9}, 0, 1, 6);   // 18-23: up the top arm's left lane
    run({7, 14}, 0, 0, 1);  // 24
    run({8, 14}, 0, -1, 6); // 25-30: down its right lane (yellow starts at 26)
    run({9, 8}, 1, 0, 6);   // 31-36: out along the right arm's upper lane
    run({14, 7}, 0, 0, 1);  // 37
    run({14, 6}, -1, 0, 6); // 38-43: back along its lower lane (blue starts at 39)
    run({8, 5}, 0, -1, 6);  // 44-49: down the bottom arm's right lane
    run({7, 0}, 0, 0, 1);   // 50
    run({6, 0}, 0, 0, 1);   // 51
    return cells;
}

/// Anchors 52-75: the home columns (five squares, then home) in the order red, yellow, blue, green.
std::vector<Cell> homeCells() {
    std::vector<Cell> cells;
    auto run = [&](Cell from, int dc, int dr) {
        for (int i = 0; i < 6; ++i)
            cells.push_back({from.c + dc * i, from.r + dr * i});
    };
    run({7, 1}, 0, 1);   // red: up to (7, 6)
    run({7, 13}, 0, -1); // yellow: down to (7, 8)
    run({13, 7}, -1, 0); // blue: left to (8, 7)
    run({1, 7}, 1, 0);   // green: right to (6, 7)
    return cells;
}

/// Ranks for the drawing order: 1 at the top row (layerOrderNo) and at the right column
/// (layerleftOrderNo), so that the nearer a piece stands to the bottom of the screen, the later it is
/// drawn, in every turn of the board.
LayersMaintain& ranks(GameObject& o, Cell cell) {
    return o.addComponent<LayersMaintain>(gridSize - cell.r, gridSize - cell.c);
}

/// The grid cell under a board point.
Cell cellAt(engine::Vec3 p) {
    auto idx = [](float v) {
        int i = static_cast<int>((v + 7.5f * boardSquare) / boardSquare);
        return i < 0 ? 0 : (i >= gridSize ? gridSize - 1 : i);
    };
    return {idx(p.x), idx(p.y)};
}

/// The four piece rests of a colour's yard (board units), as drawn in the board's art.
std::array<engine::Vec3, 4> yardRests(int color) {
    // Yard corners: red bottom left, green top left, yellow top right, blue bottom right.
    static constexpr float sx[] = {-1, -1, 1, 1};
    static constexpr float sy[] = {-1, 1, 1, -1};
    const float cx = sx[color] * 324.0f; // 4.5 squares from the centre
    const float cy = sy[color] * 324.0f;
    constexpr float d = 90.0f;
    return {engine::Vec3{cx - d, cy + d, 0}, engine::Vec3{cx + d, cy + d, 0}, engine::Vec3{cx - d, cy - d, 0},
            engine::Vec3{cx + d, cy - d, 0}};
}

PinView& buildPin(GameObject& parent, PinColor color, int number) {
    const int k = static_cast<int>(color);
    GameObject& o = place(parent.createChild(std::string(colorNames[k]) + "Pin" + std::to_string(number)), {},
                          boardSquare, boardSquare);
    auto& pin = o.addComponent<PinView>(color);
    GameObject& ring = place(o.createChild("rotatePinBottomImage"), {0, -6, 0}, 84, 84);
    pin.rotatePinBottomImage = &decor(ring, "Pins/ring");
    ring.setActive(false);
    // The art's tip sits at the bottom centre; lift the body so the tip stands on the square's centre.
    GameObject& body = place(o.createChild("Body"), {0, 30, 0}, 84, 84);
    image(body, std::string("Pins/") + spriteColor[k]);
    // A finger covers more than a square: the piece takes taps from around its drawn size.
    GameObject& hit = place(o.createChild("hitArea"), {0, 20, 0}, 150, 150);
    image(hit, "", {.color = engine::Color{0, 0, 0, 0}});
    pin.hitArea = &hit;
    GameObject& badge = place(o.createChild("countBadge"), {34, 66, 0}, 64, 64);
    decor(badge, "Ui/button-round", kInk);
    pin.countText = &text(child(badge, "Text", 0, 2, 64, 60), "", 52, {.bold = true});
    badge.setActive(false);
    pin.countBadge = &badge;
    pin.button = &o.addComponent<engine::Button>();
    return pin;
}

} // namespace

BoardView& buildBoard(GameObject& canvas) {
    const float side = gridSize * boardSquare;
    GameObject& boardObject = place(canvas.createChild("Board"), {0, 0, 0}, side, side);
    decor(boardObject, "Board/board");
    auto& board = boardObject.addComponent<BoardView>();

    // Square anchors, in anchor order.
    GameObject& squares = boardObject.createChild("pathSquares");
    std::vector<Cell> cells = loopCells();
    for (Cell c : homeCells())
        cells.push_back(c);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        GameObject& sq = place(squares.createChild("Square" + std::to_string(i)), centreOf(cells[i]),
                               boardSquare, boardSquare);
        ranks(sq, cells[i]);
        board.pathSquares.push_back(&sq);
    }

    // Corner images, yard boxes and the yard anchors (pinList order: red, green, yellow, blue).
    GameObject& corners = boardObject.createChild("Corners");
    GameObject& hangers = boardObject.createChild("pinHangers");
    for (int k = 0; k < 4; ++k) {
        const auto color = static_cast<PinColor>(k);
        auto& colorObject = board.colorObject(color);
        const std::array<engine::Vec3, 4> rests = yardRests(k);
        const engine::Vec3 centre{(rests[0].x + rests[1].x) / 2, (rests[0].y + rests[2].y) / 2, 0};
        GameObject& base = place(corners.createChild(std::string(colorNames[k]) + "Base"), centre,
                                 6 * boardSquare, 6 * boardSquare);
        colorObject.imageBase = &decor(base, std::string("Board/yard-") + spriteColor[k]);
        colorObject.hangerBox = &place(corners.createChild(std::string(colorNames[k]) + "HangerBox"), centre,
                                       6 * boardSquare, 6 * boardSquare);
        for (int i = 0; i < 4; ++i) {
            GameObject& h =
                place(hangers.createChild(std::string(colorNames[k]) + "Hanger" + std::to_string(i + 1)),
                      rests[i], boardSquare, boardSquare);
            ranks(h, cellAt(rests[i]));
            board.pinHangers.push_back(&h);
        }
    }

    // Drawing layers over everything else on the board; the pieces start in the first one and the
    // set-up moves each into its yard's layer.
    GameObject& layers = boardObject.createChild("pinLayer");
    for (int i = 0; i < BoardView::layerCount; ++i)
        board.pinLayer.push_back(&layers.createChild("Layer" + std::to_string(i)));
    for (int k = 0; k < 4; ++k) {
        const auto color = static_cast<PinColor>(k);
        for (int i = 0; i < 4; ++i)
            board.pinsOf(color).push_back(&buildPin(*board.pinLayer.front(), color, i + 1));
    }

    // Seat places around the board, fixed on screen: seat 0 (the user) bottom left, then clockwise.
    GameObject& seats = canvas.createChild("Seats");
    const std::array<engine::Vec3, 4> seatAt{engine::Vec3{-270, -700, 0}, engine::Vec3{-270, 700, 0},
                                             engine::Vec3{270, 700, 0}, engine::Vec3{270, -700, 0}};
    for (int i = 0; i < 4; ++i)
        board.playerViews[i].place =
            &place(seats.createChild("PlayerView" + std::to_string(i)), seatAt[i], 500, 240);

    // Colour boxes; the set-up hands each seat the box of its colour.
    GameObject& boxes = canvas.createChild("ColorBoxes");
    Image** boxFields[] = {&board.redBox, &board.greenBox, &board.yellowBox, &board.blueBox};
    for (int k = 0; k < 4; ++k) {
        // Placed relative to the seat it is handed to: the left of the seat, where its picture goes.
        GameObject& box =
            place(boxes.createChild(std::string(colorNames[k]) + "Box"), {-150, 0, 0}, 200, 200);
        *boxFields[k] = &decor(box, std::string("Board/box-") + spriteColor[k]);
    }
    return board;
}

void buildBoardScene(engine::Scene& scene) {
    ensureRunObjects(scene);
    GameObject& canvas = place(scene.createRoot("BoardCanvas"), {0, 0, 0}, 1080, 1920);
    image(canvas, "", {.color = kNavy});
    BoardView& board = buildBoard(canvas);
    // The offline boards run their own game on the same board, away from the game server.
    using Scene = LudoGame::Constants::Scene;
    board.offlineBoard =
        scene.name() == Scene::LOCAL_BOARD_SCENE || scene.name() == Scene::WITH_COMPUTER_BOARD_SCENE;
    buildSeats(board);
    buildMatchPanels(canvas, board);
    if (board.offlineBoard) board.gameObject().addComponent<offline::LocalBoardView>();
    // Leaving a board folds the stored settings into their file.
    board.gameObject().addComponent<match::Timer>();
    buildSettingPanel(canvas, SettingPanelPlace::board);
    buildInformationView(canvas);
    buildMessageView(canvas);
    buildLoaderView(canvas);
}

} // namespace ludo::scenes
