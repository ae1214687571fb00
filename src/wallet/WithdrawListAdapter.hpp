// WithdrawListAdapter: the withdrawal requests in a recycling list; each row shows the amount, the
// status, the local date and time, and a cancel button for a pending request only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "wallet/WithdrawModel.hpp"

namespace ludo::engine {
class GameObject;
class RecyclingListView;
} // namespace ludo::engine

namespace ludo::wallet {

/// What a row keeps between bindings: its cancel button's listener.
class MyListItemViewsHolder : public engine::Component {
public:
    engine::Subscription cancel;
};

class WithdrawListAdapter : public engine::Component {
public:
    /// A row's cancel button: its index and its request.
    static engine::Event<int, Ludo::model::WithdrawModel> OnItemClick;

    engine::RecyclingListView* list = nullptr;
    std::vector<Ludo::model::WithdrawModel> Data;

    /// Replaces every row.
    void SetItems(std::vector<Ludo::model::WithdrawModel> items);
    /// Fills a row object with `Data[index]`.
    void bind(engine::GameObject& row, std::size_t index);

    /// "Processing" for "ListCreated", otherwise the status as it comes.
    static std::string statusText(const std::string& status);
    /// `createdAt` in local time as DD.MM.YYYY hh:mm AM/PM; a text that is no date as it comes.
    static std::string dateText(const std::string& createdAt);
    /// Seconds since the epoch of an ISO 8601 date and time (no offset: UTC).
    static std::optional<long long> parseUtc(std::string_view text);
    /// The shortest plain decimal form (200, 250.5).
    static std::string amountText(double amount);

protected:
    void awake() override;
};

} // namespace ludo::wallet
