// PancardPanel: the player's PAN card (name, date of birth, number and a photo) as the operator holds
// it, correctable and submitted again while not approved. Each time it becomes visible it empties its
// form (a picked photo included) and loads the operator's record again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/resources/Sprite.hpp"
#include "model/IdCardDetail.hpp"

namespace ludo::engine {
class Button;
class Image;
class InputField;
class Text;
} // namespace ludo::engine

namespace ludo::wallet {

class PancardPanel : public engine::Component {
public:
    static PancardPanel* instance;
    static constexpr int firstYear = 1920;

    PancardPanel();
    ~PancardPanel() override;

    // Scene references.
    engine::InputField* nameOnPancardIF = nullptr;
    engine::InputField* dobDDIF = nullptr;
    engine::InputField* dobMMIF = nullptr;
    engine::InputField* dobYYYYIF = nullptr;
    engine::InputField* numberOnPancardIF = nullptr;
    engine::Image* pancardImage = nullptr; ///< its parent holds the button that picks a photo
    engine::Button* photoButton = nullptr;
    engine::Button* submitButton = nullptr;
    engine::Text* remarkText = nullptr;
    engine::SpritePtr transSprite;

    std::optional<std::string> pancardImageLocalPath;
    std::optional<Ludo::model::IdCardDetail> serverIdCardDetail;

    void getKycDetail();
    void submit();
    void pickPhoto();

    /// The first failed check's message, or none; `dob` gets the date of birth to send.
    std::optional<std::string> check(std::string& dob) const;
    /// The current year of this device's clock (the latest year of birth accepted).
    static int currentYear();

protected:
    void awake() override;
    void onEnable() override;

private:
    void wire();
    void clearForm();
    void show(const Ludo::model::IdCardDetail& record);
    void setEditable(bool on);
    void dayChanged(const std::string& text);
    void monthChanged(const std::string& text);
    void yearChanged(const std::string& text);

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
};

} // namespace ludo::wallet
