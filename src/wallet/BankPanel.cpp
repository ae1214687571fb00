/*
 * Shows the bank account the operator holds and sends corrections back. Each showing runs
 * clearForm() and then getAccountDetail(), whose answer reaches show() and fills the fields.
 * submit() sends the form only when check() finds no problem, and an accepted submission loads the
 * record again. imageLocalPath holds a newly picked photo and serverBankDetail the last loaded
 * record; together they decide whether a photo is still needed and whether an id is sent.
 */
#include "wallet/BankPanel.hpp"

#include "account/AccountCommon.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "session/ServerManager.hpp"
#include "wallet/KycForm.hpp"
#include "wallet/KycView.hpp"

namespace ludo::wallet {

using LudoGame::Constants;
using session::ServerManager;
namespace c = account::common;

BankPanel* BankPanel::instance = nullptr;

// The position chosen in the dropdown is sent as bank.id, and a loaded bank.id is used as the
// position. Reordering or inserting entries would therefore change which bank existing records
// show.
const std::array<const char*, 17> BankPanel::banks = {
    "Select bank name",     "STATE BANK OF INDIA",  "HDFC Bank",     "ICICI Bank",
    "Punjab National Bank", "Bank of Baroda",       "Axis Bank",     "Kotak Mahindra Bank",
    "Bank of India",        "Canara Bank",          "IndusInd Bank", "YES Bank",
    "Karnataka Bank",       "Indian Overseas Bank", "RBL Bank",      "UCO Bank",
    "Union Bank of India"};

namespace {

std::string textOf(const engine::InputField* f) {
    return f ? f->text() : std::string();
}

} // namespace

BankPanel::BankPanel() {
    instance = this;
}

BankPanel::~BankPanel() {
    if (instance == this) instance = nullptr;
}

void BankPanel::awake() {
    wire();
    // Filled before the first load can set a position in it.
    if (bankNameDropDownIF && bankNameDropDownIF->options().empty())
        bankNameDropDownIF->setOptions(std::vector<std::string>(banks.begin(), banks.end()));
}

void BankPanel::start() {
    // Fills the list only if it is still empty, so options already set are not replaced.
    if (bankNameDropDownIF && bankNameDropDownIF->options().empty())
        bankNameDropDownIF->setOptions(std::vector<std::string>(banks.begin(), banks.end()));
}

void BankPanel::wire() {
    // Runs from awake() and from every onEnable(); the flag keeps each button to one subscription.
    if (wired_) return;
    wired_ = true;
    if (submitButton) wiring_.push_back(submitButton->onClick.add([this] { submit(); }));
    if (photoButton) wiring_.push_back(photoButton->onClick.add([this] { pickPhoto(); }));
}

void BankPanel::onEnable() {
    wire();
    // Clearing comes before loading, so an answer fills an empty form and nothing from the
    // previous showing remains if no record arrives.
    clearForm();
    getAccountDetail();
}

void BankPanel::clearForm() {
    for (engine::InputField* f : {acHolderNameIF, acNumberIF, ifscCodeIF})
        if (f) f->setTextWithoutNotify("");
    if (bankNameDropDownIF) bankNameDropDownIF->setValueWithoutNotify(0);
    if (passbookImage) passbookImage->sprite = transSprite;
    if (remarkText) remarkText->text = "";
    imageLocalPath.reset();
    // Forgetting the record also drops its id and image, so submit() cannot send an old id and
    // check() cannot count an old photo.
    serverBankDetail.reset();
    // Unlocks the form again, since an approved record may have locked it on an earlier showing.
    setEditable(true);
}

void BankPanel::setEditable(bool on) {
    for (engine::InputField* f : {acHolderNameIF, acNumberIF, ifscCodeIF})
        if (f) f->setInteractable(on);
    if (bankNameDropDownIF) bankNameDropDownIF->setInteractable(on);
    if (photoButton) photoButton->setInteractable(on);
    if (submitButton) submitButton->setInteractable(on);
}

void BankPanel::getAccountDetail() {
    kyc::load(*this, Constants::SiteUrl::GET_BANK_ACCOUNT(), [this](const boost::json::value* first) {
        // No record means no account is on file yet or the answer was unusable; the form stays as
        // it is.
        if (!first) return;
        auto record = Ludo::model::RecordCodec::fromJson<Ludo::model::BankDetail>(*first);
        if (record) show(*record);
    });
}

void BankPanel::show(const Ludo::model::BankDetail& record) {
    serverBankDetail = record;
    // Approval locks the fields, the photo button and the submit button; any other status leaves
    // them open for correction.
    setEditable(record.status != static_cast<int>(KycView::Status::Approved));
    if (acHolderNameIF) acHolderNameIF->setTextWithoutNotify(record.acHolderName);
    if (acNumberIF) acNumberIF->setTextWithoutNotify(record.accountNumber);
    if (ifscCodeIF) ifscCodeIF->setTextWithoutNotify(record.ifsc);
    if (bankNameDropDownIF) bankNameDropDownIF->setValueWithoutNotify(record.bank.id);
    if (!record.image.empty() && ServerManager::Instance)
        ServerManager::Instance->loadOwnImage(record.image, passbookImage, nullptr);
    if (remarkText) remarkText->text = record.remark;
}

std::optional<std::string> BankPanel::check() const {
    // Position 0 is the "Select bank name" entry. A missing dropdown fails here too, which is why
    // submit() can read its value without a null test.
    if (!bankNameDropDownIF || bankNameDropDownIF->value() == 0) return "Please select Bank name!";
    // Fields holding only blanks count as empty, and so does a missing field, because textOf()
    // gives an empty string for it.
    if (kyc::trimmed(textOf(acHolderNameIF)).empty()) return "Please Enter account holder name!";
    if (kyc::trimmed(textOf(acNumberIF)).empty()) return "Please Enter bank account no!";
    if (kyc::trimmed(textOf(ifscCodeIF)).empty()) return "Please Enter IFSC code!";
    const bool picked = imageLocalPath && !kyc::trimmed(*imageLocalPath).empty();
    // A photo the operator already holds is enough, so a correction to the account number alone
    // needs no new picture. A first submission needs one picked.
    const bool held = serverBankDetail && !serverBankDetail->image.empty();
    if (!picked && !held) return "Please select Passbook Image!";
    return std::nullopt;
}

void BankPanel::submit() {
    c::buttonSound();
    if (auto problem = check()) {
        c::showMessage(*problem);
        return;
    }
    session::ServerManager::FormFields form;
    form["token"] = c::accessToken();
    // The id is sent only when a record was loaded; a first submission goes without it.
    if (serverBankDetail) form["id"] = std::to_string(serverBankDetail->id);
    form["bank.id"] = std::to_string(bankNameDropDownIF->value());
    form["acHolderName"] = textOf(acHolderNameIF);
    form["accountNumber"] = textOf(acNumberIF);
    form["ifsc"] = textOf(ifscCodeIF);
    kyc::submit(*this, Constants::SiteUrl::UPDATE_BANK_ACCOUNT(), form, imageLocalPath, [this] {
        // The photo has been delivered, so the next submission must not upload it again; the
        // reload then brings back the operator's version of the record.
        imageLocalPath.reset();
        getAccountDetail();
    });
}

void BankPanel::pickPhoto() {
    c::buttonSound();
    kyc::pickPhoto(
        *this,
        [this](const std::string& path) {
            // Only the path is kept; the file is read again when the form is submitted.
            imageLocalPath = path;
            if (ServerManager::Instance) ServerManager::Instance->loadImageFromFile(path, passbookImage);
        },
        [this](const std::string& reason) {
            if (remarkText) remarkText->text = reason;
        },
        [this](engine::SpritePtr texture) {
            if (passbookImage && texture) passbookImage->sprite = std::move(texture);
        });
}

} // namespace ludo::wallet
