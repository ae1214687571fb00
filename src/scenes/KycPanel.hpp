// The KYC screen as scene content, bound to KycView: its tab bar and the PAN card, bank and
// verification panels.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::wallet {
class KycView;
}

namespace ludo::scenes {

/// The KYC screen, hidden, as the last child of `canvas`.
wallet::KycView& buildKycPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
