// VerificationPanel: proves the account's e-mail address and mobile number by one-time codes that
// the operator's HTTP API sends and checks. Each row has its contact, a (re)send button with a
// count-down before the next send, a code field, a verify button and a verified mark; a verified row
// is locked for good. The send time is stored, so the wait survives closing the panel and restarts;
// the count-downs start again whenever the panel becomes visible.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
class Text;
} // namespace ludo::engine

namespace ludo::account {

class VerificationPanel : public engine::Component {
public:
    static VerificationPanel* instance;
    static constexpr const char* emailWaitSuffix = " sec : Wait for resend email.";
    static constexpr const char* smsWaitSuffix = " sec : Wait for resend sms.";
    static constexpr const char* badEmailText = "Please enter valid email id!";
    static constexpr const char* badMobileText = "Please enter valid mobile no.!";
    static constexpr const char* badEmailOtpText = "Please enter valid email id otp!";
    static constexpr const char* badMobileOtpText = "Please enter valid mobile otp!";

    VerificationPanel();
    ~VerificationPanel() override;

    /// The wait between two sends of a code, in seconds.
    int resentOTPMaxTime = 180;

    // Scene references, e-mail row.
    engine::InputField* emailIdIF = nullptr;
    engine::Button* resendEmailButton = nullptr;
    engine::Text* emailTimer = nullptr;
    engine::InputField* emailIdOTPIF = nullptr;
    engine::Button* emailOTPVerifyButton = nullptr;
    engine::GameObject* emailVerifyImage = nullptr;
    // Mobile row.
    engine::InputField* mobileNoIF = nullptr;
    engine::Button* resendMobileNoButton = nullptr;
    engine::Text* mobileNoTimer = nullptr;
    engine::InputField* mobileNoOTPIF = nullptr;
    engine::Button* mobileNoOTPVerifyButton = nullptr;
    engine::GameObject* mobileVerifyImage = nullptr;

    void resentEmailOtp();
    void emailOtpVerify();
    void resentSMSOtp();
    void mobileOtpVerify();
    void emailIdVerified(bool isVerified);
    void mobileVerified(bool isVerified);

    /// Milliseconds left to wait before the next send: `stored` (a decimal send time in Unix
    /// milliseconds) + `waitSeconds` * 1000 - `now`. A stored text that is no number, or a time after
    /// `now`, counts as never sent (0).
    static std::int64_t remainingMs(std::string_view stored, int waitSeconds, std::int64_t now);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    enum class Kind { Email, Mobile };
    struct Row;
    Row row(Kind kind);
    void wire();
    void look(Kind kind, bool verified);
    void restartCountdown(Kind kind);
    engine::Routine countdown(Kind kind);
    void send(Kind kind);
    void verify(Kind kind);

    bool wired_ = false;
    engine::RoutineHandle emailCountdown_, mobileCountdown_;
    std::vector<engine::Subscription> wiring_;
};

} // namespace ludo::account
