/*
 * Builds the wallet's screens under the canvas: the amount picker, the web page host and the
 * withdrawal screen. Each builder makes a root object, puts the view component on it, fills the
 * view's pointers while the controls are created, then hides the root and returns the view. The
 * two pop-ups also keep their inner panel at scale 0 until it is opened. The withdrawal screen
 * adds a recycling list whose rows come from a callback, with an adapter between the list and the
 * view.
 */
#include "scenes/WalletPanels.hpp"

#include <memory>
#include <string>

#include "engine/ui/InputField.hpp"
#include "engine/ui/RecyclingListView.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "scenes/LoginPanel.hpp"
#include "scenes/SceneKit.hpp"
#include "wallet/AddCashPanel.hpp"
#include "wallet/WebViewController.hpp"
#include "wallet/WithdrawListAdapter.hpp"
#include "wallet/WithdrawalView.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

namespace {

// Sets both the toolbar's height and the space taken from the web area, so the two fill the canvas
// together.
constexpr float kToolbar = 200;
constexpr float kRowHeight = 170;

// Shared by the two pop-ups; `y` is the header's centre measured from the pop-up's centre, and the
// header is returned so that the caller can hang the close button on it.
GameObject& header(GameObject& popUp, float y, const char* title) {
    GameObject& h = child(popUp, "Header", 0, y, 860, 140);
    image(h, "Ui/header");
    text(child(h, "Title", 0, 4, 600, 100), title, 54, {.bold = true});
    return h;
}

} // namespace

wallet::AddCashPanel& buildAddCashPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("AddCashPanel");
    shade(root, 0.7f);
    auto& view = root.addComponent<wallet::AddCashPanel>();

    GameObject& popUp = child(root, "popUp", 0, 0, 940, 980);
    image(popUp, "Ui/panel");
    // Only the inner panel is scaled to 0; the shade sits on the root and is not affected by the
    // panel's scale.
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;
    GameObject& h = header(popUp, 410, "Add Cash");
    view.closeBtn = &roundButton(h, "closeButton", "Icons/close", 370, 0, 144, kRed);

    text(child(popUp, "Hint", 0, 250, 820, 100), "Choose an amount to add", 44);
    const double amounts[] = {100, 250, 500, 1000};
    for (int i = 0; i < 4; ++i) {
        const double amount = amounts[i];
        // The label takes its amount text from the address addCashUrl makes for an empty first
        // argument, dropping the first 17 characters. The cut depends on the exact length of what
        // stands before the amount, so a change to the start of that address needs a new number
        // here.
        const std::string label = "\u20b9" + wallet::AddCashPanel::addCashUrl("", amount).substr(17);
        const std::string name = "amount" + std::to_string(static_cast<int>(amount));
        // Lays the buttons out two by two: an even index goes left and an odd one right, the first
        // two in the row at 60 and the others at -160. Index 2, the amount 500, lands at the lower
        // left.
        auto& b = labelButton(popUp, name, "Ui/button-green", label, i % 2 == 0 ? -210 : 210,
                              i < 2 ? 60 : -160, 380, 170, {.icon = "Icons/cash", .fontSize = 52});
        // Each button is stored with its own amount, so the view need not read the number back
        // from the label.
        view.amountButtons.emplace_back(&b, amount);
    }
    text(child(popUp, "Note", 0, -360, 860, 120),
         "The payment page opens in the game;\nthe balance rises once paid.", 38, {.lineSpacing = 1.1f});

    root.setActive(false);
    return view;
}

wallet::WebViewController& buildWebViewPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("WebViewController");
    place(root, 0, 0, kCanvasWidth, kCanvasHeight);
    // Covers the game while a page is open; the page itself is drawn over the area below the toolbar.
    image(root, "", {.color = kInk});
    auto& host = root.addComponent<wallet::WebViewController>();

    // On a canvas 1920 high the bar's centre is at 960 - 100 = 860, so it covers y from 760 to
    // 960; the web area below is 1720 high around -100 and ends exactly at 760.
    GameObject& bar = child(root, "Toolbar", 0, kCanvasHeight / 2 - kToolbar / 2, kCanvasWidth, kToolbar);
    image(bar, "", {.color = kNavy});
    host.backButton = &roundButton(bar, "backButton", "Icons/back", -420, 0, 150, kBlue);
    host.forwardButton = &roundButton(bar, "forwardButton", "Icons/back", -240, 0, 150, kBlue);
    // The forward button uses the back arrow turned half round. The icon is looked up by name, and
    // without one the button is simply left as it is.
    if (GameObject* icon = host.forwardButton->gameObject().find("Icon"))
        icon->transform().localRotation = 180;
    host.reloadButton = &roundButton(bar, "reloadButton", "Icons/refresh", -60, 0, 150, kBlue);
    host.homeButton = &roundButton(bar, "homeButton", "Icons/close", 420, 0, 150, kRed);

    GameObject& area = child(root, "WebArea", 0, -kToolbar / 2, kCanvasWidth, kCanvasHeight - kToolbar);
    decor(area, "", Color::white());
    text(child(area, "Loading", 0, 0, 800, 100), "Loading the page...", 44, {.color = kInk});
    host.referenceRectTransform = &area;

    root.setActive(false);
    return host;
}

wallet::WithdrawalView& buildWithdrawalPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("WithdrawalView");
    shade(root, 0.7f);
    auto& view = root.addComponent<wallet::WithdrawalView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1640);
    image(popUp, "Ui/panel");
    popUp.transform().setLocalScale(0.0f);
    view.popUp = &popUp;
    GameObject& h = header(popUp, 730, "Withdraw");
    view.closeButton = &roundButton(h, "closeButton", "Icons/close", 370, 0, 144, kRed);

    // A plain field: the amount is checked strictly when it is sent.
    view.amountIF =
        &accountField(popUp, "amountIF", "Amount (minimum \u20b9200)", 560, engine::ContentType::Standard);
    view.amountIF->gameObject().transform().sizeDelta.y = 144; // a finger's height
    view.requestButton = &labelButton(popUp, "requestButton", "Ui/button-green", "Request", 0, 410, 520, 144,
                                      {.icon = "Icons/bank"});
    text(child(popUp, "ListTitle", 0, 290, 860, 70), "Your requests", 44, {.bold = true});

    GameObject& list = child(popUp, "List", 0, -230, 900, 940);
    decor(list, "", Color{0, 0, 0, 0.2f});
    auto& scroll = list.addComponent<engine::ScrollRect>();
    scroll.horizontal = false;
    // The content starts with no height and its pivot on its top edge, placed at 470, half the
    // list's 940. As its height grows it therefore extends downwards from the list's top.
    GameObject& content = child(list, "Content", 0, 470, 900, 0);
    content.transform().pivot = {0.5f, 1.0f};
    scroll.setContent(&content);

    auto& recycler = list.addComponent<engine::RecyclingListView>();
    recycler.setScrollRect(&scroll);
    // Must equal the height the template gives a row; both use the same constant.
    recycler.rowHeight = kRowHeight;
    recycler.spacing = 12;
    // The counter is held by a shared pointer, so it outlives this function and copies of the
    // callback continue one sequence: Row0, Row1 and so on. The number tells the order in which
    // rows were made, not the entry a row shows.
    auto made = std::make_shared<int>(0);
    recycler.rowTemplate = [made](GameObject& parent) -> GameObject& {
        // Only the row itself is returned, so its parts can be reached just through the tree.
        // Check the code that fills the rows before renaming one of these children.
        GameObject& row = child(parent, "Row" + std::to_string((*made)++), 0, 0, 880, kRowHeight);
        image(row, "", {.color = Color{1, 1, 1, 0.12f}}).setCornerRadii(24, 24, 24, 24);
        text(child(row, "Amount", -290, 34, 260, 70), "", 48,
             {.alignment = TextAnchor::MiddleLeft, .bold = true});
        text(child(row, "Status", -290, -40, 260, 60), "", 38,
             {.alignment = TextAnchor::MiddleLeft, .color = kGold});
        text(child(row, "Date", 10, 0, 440, 70), "", 36);
        GameObject& action = child(row, "Action", 340, 0, 190, kRowHeight);
        labelButton(action, "cancelButton", "Ui/button-red", "Cancel", 0, 0, 180, 144,
                    {.fontSize = 38, .labelInset = 10});
        return row;
    };
    // Completes the chain: the view holds the adapter, the adapter holds the recycler, and the
    // recycler works on the scroll rect.
    auto& adapter = list.addComponent<wallet::WithdrawListAdapter>();
    adapter.list = &recycler;
    view.withdrawListAdapter = &adapter;

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
