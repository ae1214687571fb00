/*
 * Feeds withdrawal requests to a recycling list. SetItems() replaces the data and resets the list,
 * which calls bind() through the callback set in awake() whenever a row needs content. bind()
 * turns a request into texts and, for a pending one, connects the cancel button to the static
 * OnItemClick event. Row objects are reused for other indexes, so what belongs to the previous
 * request has to be undone at each binding.
 */
#include "wallet/WithdrawListAdapter.hpp"

#include <charconv>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RecyclingListView.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::wallet {

using Ludo::model::WithdrawModel;

engine::Event<int, WithdrawModel> WithdrawListAdapter::OnItemClick;

namespace {

bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    // Checks the bounds itself, so a caller may pass a position past the end. `out` changes only
    // on success.
    if (at + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

} // namespace

void WithdrawListAdapter::awake() {
    if (!list) return;
    list->bindRow = [this](engine::GameObject& row, std::size_t index) { bind(row, index); };
}

void WithdrawListAdapter::SetItems(std::vector<WithdrawModel> items) {
    // Replaced before the list is told, because bind() reads its rows from here.
    Data = std::move(items);
    if (list) {
        list->scrollTo(0);
        list->setItemCount(Data.size());
    }
}

std::string WithdrawListAdapter::statusText(const std::string& status) {
    return status == "ListCreated" ? std::string("Processing") : status;
}

std::string WithdrawListAdapter::amountText(double amount) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<long long> WithdrawListAdapter::parseUtc(std::string_view s) {
    // YYYY-MM-DD[T| ]HH:MM[:SS[.fff]][Z|+HH:MM|-HH:MM]
    std::tm t{};
    int year, month, day, hour, minute, second = 0;
    // The shortest accepted form, "2024-03-05T14:30", has 16 characters. The length is tested
    // before the separators are indexed, which keeps those reads inside the text.
    if (!digits(s, 0, 4, year) || s.size() < 16 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
        !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != ' ') || !digits(s, 11, 2, hour) || s[13] != ':' ||
        !digits(s, 14, 2, minute))
        return std::nullopt;
    std::size_t at = 16;
    if (at < s.size() && s[at] == ':') {
        if (!digits(s, at + 1, 2, second)) return std::nullopt;
        at += 3;
        if (at < s.size() && s[at] == '.') {
            ++at;
            // Fractions of a second are skipped, whatever their length; the result is in whole
            // seconds.
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                ++at;
        }
    }
    long long offset = 0;
    if (at < s.size()) {
        if (s[at] == 'Z' && at + 1 == s.size()) {
            ++at;
        } else if ((s[at] == '+' || s[at] == '-') && at + 6 == s.size() && s[at + 3] == ':') {
            int oh, om;
            if (!digits(s, at + 1, 2, oh) || !digits(s, at + 4, 2, om) || oh > 23 || om > 59)
                return std::nullopt;
            // The offset is local time minus UTC, so it is subtracted at the end. "+05:30" gives
            // 19800 seconds, and 14:30 with that offset is 09:00 UTC.
            offset = (oh * 60LL + om) * 60 * (s[at] == '-' ? -1 : 1);
            at = s.size();
        } else {
            // Other text after the time makes the whole value invalid, and dateText() then shows
            // it unchanged.
            return std::nullopt;
        }
    }
    // Second 60 is allowed for a leap second; timegm carries it into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Unlike mktime, timegm reads the fields as UTC, so the device's time zone has no effect here.
    const time_t utc = timegm(&t);
    return static_cast<long long>(utc) - offset;
}

std::string WithdrawListAdapter::dateText(const std::string& createdAt) {
    const auto when = parseUtc(createdAt);
    if (!when) return createdAt;
    const time_t at = static_cast<time_t>(*when);
    std::tm local{};
    if (!localtime_r(&at, &local)) return createdAt;
    // Hours after noon lose 12, so 15:05 shows as "03:05 PM", while 12 stays 12 and is PM.
    const int hour = local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour;
    return fmt::format("{:02}.{:02}.{:04} {:02}:{:02} {}", local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900, hour, local.tm_min, local.tm_hour > 11 ? "PM" : "AM");
}

void WithdrawListAdapter::bind(engine::GameObject& row, std::size_t index) {
    // An index beyond the current data leaves the row as it is.
    if (index >= Data.size()) return;
    const WithdrawModel& m = Data[index];
    auto setText = [&row](const char* path, const std::string& value) {
        engine::GameObject* o = row.find(path);
        if (auto* t = o ? o->getComponent<engine::Text>() : nullptr) t->text = value;
    };
    setText("Amount", amountText(m.amount));
    setText("Status", statusText(m.status));
    setText("Date", dateText(m.createdAt));
    engine::GameObject* action = row.find("Action");
    engine::GameObject* cancelObject = action ? action->child(0) : nullptr;
    auto* holder = row.getComponent<MyListItemViewsHolder>();
    if (!holder) holder = &row.addComponent<MyListItemViewsHolder>();
    // Drops the listener of the row's previous request. Otherwise a reused row would raise the
    // event for that request as well.
    holder->cancel.reset();
    if (!cancelObject) return;
    const bool pending = m.status == "Pending";
    // Set both ways, since a reused row may have the button hidden or shown from before.
    cancelObject->setActive(pending);
    if (auto* button = cancelObject->getComponent<engine::Button>(); button && pending) {
        const int at = static_cast<int>(index);
        holder->cancel = button->onClick.add([this, at] {
            // The listener keeps the index, not the request, so the range is tested again at the
            // click in case the data has become shorter since the binding.
            if (at < static_cast<int>(Data.size())) OnItemClick.raise(at, Data[static_cast<std::size_t>(at)]);
        });
    }
}

} // namespace ludo::wallet
