// AppSettingView: the update and maintenance dialog the lobby shows when the operator's settings ask
// for a newer client (forced: update only; optional: update or cancel) or announce maintenance (ok).
//
// The three forms are the lobby's hooks AppSettingViewMinVersion, AppSettingViewMinAndMaxVersion and
// AppSettingViewMaintenance, provided while this dialog exists.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Text;
} // namespace ludo::engine

namespace ludo::ui {

class AppSettingView : public engine::Component {
public:
    /// The live dialog of this scene, or null.
    static AppSettingView* instance;

    AppSettingView();
    ~AppSettingView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Text* message = nullptr;
    engine::Button* update = nullptr;
    engine::Button* cancel = nullptr;
    engine::Button* ok = nullptr;

    /// The forced update: the message and the update button alone.
    void showforMinVersion(const std::string& msg);
    /// The optional update: update or cancel.
    void showforMinVersionAndMaxVersion(const std::string& msg);
    /// Maintenance: the operator's message and the ok button alone.
    void maintenance(const std::string& msg);

    /// Opens the operator's download address, or the store page when it gives none; the dialog stays.
    void updateButtonClick();
    /// Closes the dialog and drops the update offer for the rest of the run.
    void cancelButtonClick();
    void okButtonClick();

protected:
    void awake() override;
    void onEnable() override;

private:
    enum class Form { forced, optional, maintenance };
    void open(Form form, const std::string& msg);
    void close();
    void wire();

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    std::vector<engine::Subscription> hooks_;
};

} // namespace ludo::ui
