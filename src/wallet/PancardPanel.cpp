/*
 * Runs a form that mirrors one server record. On becoming visible it empties itself, then asks for
 * the record, and show() fills the fields and locks them if the record is approved. Edits pass
 * through the day, month and year filters as they are typed; submit() runs the full check(), sends
 * the fields with a newly picked photo, and reloads the record once accepted. serverIdCardDetail
 * holds what the server has and pancardImageLocalPath what the player has picked since, and
 * check() accepts either as the photo.
 */
#include "wallet/PancardPanel.hpp"

#include <charconv>
#include <ctime>

#include "account/AccountCommon.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "session/ServerManager.hpp"
#include "wallet/KycForm.hpp"
#include "wallet/KycView.hpp"

namespace ludo::wallet {

using LudoGame::Constants;
using session::ServerManager;
namespace c = account::common;

PancardPanel* PancardPanel::instance = nullptr;

namespace {

std::string textOf(const engine::InputField* f) {
    return f ? f->text() : std::string();
}

std::string digitsOf(std::string_view s) {
    std::string out;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') out += ch;
    return out;
}

// A trimmed all-digit text as a number; none for anything else.
std::optional<int> numberOf(std::string_view text) {
    const std::string t = kyc::trimmed(text);
    // The limit of four digits covers a year and keeps the value far inside an int, so the result
    // of from_chars needs no check. Signs and inner spaces fail the digit comparison.
    if (t.empty() || t.size() > 4 || digitsOf(t) != t) return std::nullopt;
    int v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

std::string lastTwo(const std::string& s) {
    // The added zero pads one digit and is cut off again for two: "7" gives "07", while "12"
    // becomes "012" and then "12". The text must not be empty, or the start position would wrap
    // around; check() ensures that.
    const std::string padded = "0" + s;
    return padded.substr(padded.size() - 2);
}

} // namespace

PancardPanel::PancardPanel() {
    instance = this;
}

PancardPanel::~PancardPanel() {
    if (instance == this) instance = nullptr;
}

int PancardPanel::currentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The year is taken in UTC, so around New Year it can differ from the local one.
    gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

void PancardPanel::awake() {
    wire();
}

void PancardPanel::wire() {
    if (wired_) return;
    wired_ = true;
    if (submitButton) wiring_.push_back(submitButton->onClick.add([this] { submit(); }));
    if (photoButton) wiring_.push_back(photoButton->onClick.add([this] { pickPhoto(); }));
    if (dobDDIF)
        wiring_.push_back(dobDDIF->onValueChanged.add([this](const std::string& t) { dayChanged(t); }));
    if (dobMMIF)
        wiring_.push_back(dobMMIF->onValueChanged.add([this](const std::string& t) { monthChanged(t); }));
    if (dobYYYYIF)
        wiring_.push_back(dobYYYYIF->onValueChanged.add([this](const std::string& t) { yearChanged(t); }));
}

void PancardPanel::onEnable() {
    // Becoming visible may come before or after awake(), and the flag in wire() makes the second
    // call harmless.
    wire();
    clearForm();
    getKycDetail();
}

void PancardPanel::clearForm() {
    // Set without notifying, so that emptying the fields does not run the date filters.
    for (engine::InputField* f : {nameOnPancardIF, dobDDIF, dobMMIF, dobYYYYIF, numberOnPancardIF})
        if (f) f->setTextWithoutNotify("");
    if (pancardImage) pancardImage->sprite = transSprite;
    if (remarkText) remarkText->text = "";
    pancardImageLocalPath.reset();
    serverIdCardDetail.reset();
    // An earlier approved record may have locked the form. Unlocking here leaves it usable when
    // the load brings no record.
    setEditable(true);
}

void PancardPanel::setEditable(bool on) {
    for (engine::InputField* f : {nameOnPancardIF, dobDDIF, dobMMIF, dobYYYYIF, numberOnPancardIF})
        if (f) f->setInteractable(on);
    if (photoButton) photoButton->setInteractable(on);
    if (submitButton) submitButton->setInteractable(on);
}

void PancardPanel::getKycDetail() {
    kyc::load(*this, Constants::SiteUrl::GET_PANCARD(), [this](const boost::json::value* first) {
        // Without a record the form stays empty and editable, ready for a first submission.
        if (!first) return;
        auto record = Ludo::model::RecordCodec::fromJson<Ludo::model::IdCardDetail>(*first);
        if (record) show(*record);
    });
}

void PancardPanel::show(const Ludo::model::IdCardDetail& record) {
    serverIdCardDetail = record;
    // Approved alone locks the form; pending and declined records can still be corrected.
    setEditable(record.status != static_cast<int>(KycView::Status::Approved));
    if (nameOnPancardIF) nameOnPancardIF->setTextWithoutNotify(record.nameOnId);
    if (numberOnPancardIF) numberOnPancardIF->setTextWithoutNotify(record.number);
    std::string parts[3];
    std::size_t at = 0;
    // Splits the date at its slashes. For "05/11/1990" the slash at 2 gives "05", the one at 5
    // gives "11", and the rest from 6 is "1990". With fewer slashes the loop ends early and the
    // remaining parts stay empty.
    for (int i = 0; i < 3; ++i) {
        const auto slash = record.dobOnId.find('/', at);
        parts[i] = record.dobOnId.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    if (dobDDIF) dobDDIF->setTextWithoutNotify(parts[0]);
    if (dobMMIF) dobMMIF->setTextWithoutNotify(parts[1]);
    if (dobYYYYIF) dobYYYYIF->setTextWithoutNotify(parts[2]);
    if (!record.image.empty() && ServerManager::Instance)
        ServerManager::Instance->loadOwnImage(record.image, pancardImage, nullptr);
    if (remarkText) remarkText->text = record.remark;
}

void PancardPanel::dayChanged(const std::string& text) {
    const std::string digits = digitsOf(text);
    if (digits != text) dobDDIF->setTextWithoutNotify(digits);
    // The leading zero makes an empty field read as 0, so it is left alone, while "32" is cleared.
    // A lone "0" has to pass because it may be the start of "05"; check() refuses it at
    // submission.
    if (numberOf("0" + digits).value_or(0) >= 32) dobDDIF->setTextWithoutNotify("");
}

void PancardPanel::monthChanged(const std::string& text) {
    const std::string digits = digitsOf(text);
    if (digits != text) dobMMIF->setTextWithoutNotify(digits);
    if (numberOf("0" + digits).value_or(0) > 12) dobMMIF->setTextWithoutNotify("");
}

void PancardPanel::yearChanged(const std::string& text) {
    const std::string digits = digitsOf(text);
    if (digits != text) dobYYYYIF->setTextWithoutNotify(digits);
    // A year is judged only once it has four digits, since a beginning such as "19" would
    // otherwise be wiped while the player types.
    if (digits.size() == 4) {
        const int year = numberOf(digits).value_or(0);
        if (year < firstYear || year > currentYear()) dobYYYYIF->setTextWithoutNotify("");
    }
}

// Checks run in the order of the form and stop at the first failure. `dob` is written only after
// all of them pass, so a caller must not use it when a message comes back.
std::optional<std::string> PancardPanel::check(std::string& dob) const {
    if (kyc::trimmed(textOf(nameOnPancardIF)).empty()) return "Please Enter name from Pan Card!";
    const std::string day = kyc::trimmed(textOf(dobDDIF));
    const auto dayValue = numberOf(day);
    if (!dayValue || *dayValue < 1 || *dayValue > 31 || day.size() > 2)
        return "Please Enter dob Day(DD) from Pan Card!";
    const std::string month = kyc::trimmed(textOf(dobMMIF));
    const auto monthValue = numberOf(month);
    if (!monthValue || *monthValue < 1 || *monthValue > 12 || month.size() > 2)
        return "Please Enter dob Month(MM) from Pan Card!";
    const std::string year = kyc::trimmed(textOf(dobYYYYIF));
    const auto yearValue = numberOf(year);
    if (year.size() != 4 || !yearValue || *yearValue < firstYear || *yearValue > currentYear())
        return "Please Enter dob Year(YYYY) from Pan Card!";
    if (kyc::trimmed(textOf(numberOnPancardIF)).empty()) return "Please Enter Pan Card Number!";
    // A photo already on the server is enough, so a player can correct the text without picking
    // the picture again.
    const bool picked = pancardImageLocalPath && !kyc::trimmed(*pancardImageLocalPath).empty();
    const bool held = serverIdCardDetail && !serverIdCardDetail->image.empty();
    if (!picked && !held) return "Please select Pan Card Image!";
    // Day and month are padded here, so "5", "3" and "1990" are sent as "05/03/1990".
    dob = lastTwo(day) + "/" + lastTwo(month) + "/" + year;
    return std::nullopt;
}

void PancardPanel::submit() {
    c::buttonSound();
    std::string dob;
    if (auto problem = check(dob)) {
        c::showMessage(*problem);
        return;
    }
    session::ServerManager::FormFields form;
    // The signed-in user's own token comes first; the stored access token stands in when there is
    // no user or that token is empty.
    form["token"] = LudoGame::Application::user && !LudoGame::Application::user->token.empty()
                        ? LudoGame::Application::user->token
                        : c::accessToken();
    // The id goes along only if a record was loaded, which ties the submission to that record.
    if (serverIdCardDetail) form["id"] = std::to_string(serverIdCardDetail->id);
    form["idCard.id"] = "1";
    form["nameOnId"] = textOf(nameOnPancardIF);
    form["number"] = textOf(numberOnPancardIF);
    form["dobOnId"] = dob;
    kyc::submit(*this, Constants::SiteUrl::UPDATE_PANCARD(), form, pancardImageLocalPath, [this] {
        // Dropped once accepted, so the next submission does not send the same photo again. The
        // reload then brings the record as the server now holds it.
        pancardImageLocalPath.reset();
        getKycDetail();
    });
}

void PancardPanel::pickPhoto() {
    c::buttonSound();
    kyc::pickPhoto(
        *this,
        [this](const std::string& path) {
            pancardImageLocalPath = path;
            if (ServerManager::Instance) ServerManager::Instance->loadImageFromFile(path, pancardImage);
        },
        [this](const std::string& reason) {
            if (remarkText) remarkText->text = reason;
        },
        [this](engine::SpritePtr texture) {
            // A null texture leaves the picture that is already shown.
            if (pancardImage && texture) pancardImage->sprite = std::move(texture);
        });
}

} // namespace ludo::wallet
