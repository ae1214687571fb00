// BankPanel: the bank account to pay out to (bank, holder, account number, IFSC and a passbook
// photo) as the operator holds it, correctable and submitted again while not approved. Each time it
// becomes visible it empties its form (a picked photo included) and loads the operator's record again.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/resources/Sprite.hpp"
#include "model/BankDetail.hpp"

namespace ludo::engine {
class Button;
class Dropdown;
class Image;
class InputField;
class Text;
} // namespace ludo::engine

namespace ludo::wallet {

class BankPanel : public engine::Component {
public:
    static BankPanel* instance;
    /// The banks in list order; the position is the bank's id and the first means none chosen.
    static const std::array<const char*, 17> banks;

    BankPanel();
    ~BankPanel() override;

    // Scene references.
    engine::Dropdown* bankNameDropDownIF = nullptr;
    engine::InputField* acHolderNameIF = nullptr;
    engine::InputField* acNumberIF = nullptr;
    engine::InputField* ifscCodeIF = nullptr;
    engine::Image* passbookImage = nullptr; ///< its parent holds the button that picks a photo
    engine::Button* photoButton = nullptr;
    engine::Button* submitButton = nullptr;
    engine::Text* remarkText = nullptr;
    engine::SpritePtr transSprite;

    std::optional<std::string> imageLocalPath;
    std::optional<Ludo::model::BankDetail> serverBankDetail;

    void getAccountDetail();
    void submit();
    void pickPhoto();
    /// The first failed check's message, or none.
    std::optional<std::string> check() const;

protected:
    void awake() override;
    void start() override;
    void onEnable() override;

private:
    void wire();
    void clearForm();
    void show(const Ludo::model::BankDetail& record);
    void setEditable(bool on);

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
};

} // namespace ludo::wallet
