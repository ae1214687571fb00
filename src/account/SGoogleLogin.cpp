/*
 * Sends Google sign-in and sign-out to the platform's service and brings the answer back to one
 * stored callback. A call first stores its callback, then makes a fresh receiver object in the
 * active scene, and only then talks to the service. Answers travel as JSON text through that
 * receiver to deliver, which decodes them into a SignInUser. A newer call replaces both the
 * callback and the receiver.
 */
#include "account/SGoogleLogin.hpp"

#include <boost/json.hpp>

#include "account/LoginResponse.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/services/Services.hpp"
#include "model/RecordCodec.hpp"

namespace ludo::account {

using engine::Log;

namespace {

// The plug-in's answer as JSON: its own text when it gave one, else one made from the result's fields.
std::string answerText(const engine::SignInResult& r, const char* eventName) {
    // Text from the plug-in passes unchanged, so the result's other fields count only when it is
    // empty.
    if (!r.raw.empty()) return r.raw;
    SignInUser u;
    u.status = r.ok;
    u.event_name = eventName;
    // The service's own error text wins. A failed result with cancelled set and no text becomes
    // "Sign-in cancelled"; a success carries an empty error.
    u.error = r.ok ? std::string() : (r.error.empty() && r.cancelled ? "Sign-in cancelled" : r.error);
    u.id = r.id;
    u.displayName = r.displayName;
    u.email = r.email;
    u.photoUrl = r.photoUrl;
    u.accessToken = r.accessToken;
    return SGoogleLogin::toJson(u);
}

} // namespace

SGoogleLogin& SGoogleLogin::getInstance() {
    static SGoogleLogin sGoogleLogin;
    return sGoogleLogin;
}

std::string SGoogleLogin::toJson(const SignInUser& user) {
    return Ludo::model::RecordCodec::encode(user);
}

engine::GameObject* SGoogleLogin::loginReceiver() const {
    return loginReceiver_.get();
}

void SGoogleLogin::makeReceiver() {
    // Cleared first, so that without a scene no reference to the previous call's receiver remains.
    loginReceiver_ = nullptr;
    loginRes_ = nullptr;
    if (!engine::Engine::exists() || !engine::Engine::instance().scenes().activeScene()) {
        Log::warn("Google sign-in: no scene to receive the answer");
        return;
    }
    engine::GameObject& o = engine::Engine::instance().scenes().activeScene()->createRoot(receiverName);
    auto& res = o.addComponent<LoginResponse>();
    res.owner = this;
    loginReceiver_ = &o;
    loginRes_ = &res;
}

void SGoogleLogin::login(Callback callback) {
    // Stored before the service is asked, because an answer may come before Login returns.
    callback_ = std::move(callback);
    makeReceiver();
    Login(receiverName);
}

void SGoogleLogin::logout(Callback callback) {
    callback_ = std::move(callback);
    makeReceiver();
    Logout(receiverName);
}

void SGoogleLogin::Login(const std::string& receiver) {
    auto& service = engine::Services::instance().signIn;
    if (!service) {
        Log::warn("Google sign-in: no sign-in service in this build");
        return;
    }
    googleLoginView_ = true;
    Log::info("Google sign-in started (answers go to {})", receiver);
    // The answer goes to the receiver of this call, not to a later one.
    engine::Weak<LoginResponse> to = loginRes_;
    // The lambda holds only the weak reference; if makeReceiver found no scene it is empty and the
    // answer is dropped.
    service->signIn(engine::SignInProvider::Google, [to](const engine::SignInResult& r) {
        if (auto* res = to.get())
            res->LoginCallback(answerText(r, "login"));
        else
            Log::info("Google sign-in answered after its receiver was gone; dropped");
    });
}

// Waits for no answer from the service: a successful result is made here and handed to the
// receiver before this returns.
void SGoogleLogin::Logout(const std::string& receiver) {
    auto& service = engine::Services::instance().signIn;
    if (service) service->signOut(engine::SignInProvider::Google);
    Log::info("Google sign-out (answer goes to {})", receiver);
    engine::SignInResult done;
    done.ok = true;
    if (auto* res = loginRes_.get()) res->LogoutCallback(answerText(done, "logout"));
}

void SGoogleLogin::deliver(const std::string& json) {
    // Calling an empty std::function would throw.
    if (!callback_) return;
    auto user = Ludo::model::RecordCodec::decode<SignInUser>(json);
    if (!user) {
        Log::warn("Google sign-in: the plug-in's answer is not a sign-in record; dropped");
        // status keeps its default false, so the caller hears of an unreadable answer as a failed
        // sign-in.
        SignInUser failed;
        failed.error = "Google sign-in failed";
        callback_(failed);
        return;
    }
    callback_(*user);
}

} // namespace ludo::account
