// The wallet's panels as scene content: add cash, the web page host and withdrawals.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::wallet {
class AddCashPanel;
class WebViewController;
class WithdrawalView;
} // namespace ludo::wallet

namespace ludo::scenes {

/// The add-cash panel, hidden, as the last child of `canvas`.
wallet::AddCashPanel& buildAddCashPanel(engine::GameObject& canvas);
/// The web page host: a toolbar over the area the page covers; hidden.
wallet::WebViewController& buildWebViewPanel(engine::GameObject& canvas);
/// The withdrawal screen with its amount field and request list; hidden.
wallet::WithdrawalView& buildWithdrawalPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
