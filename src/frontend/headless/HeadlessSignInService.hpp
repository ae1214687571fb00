// HeadlessSignInService: records requests and keeps them waiting until a test or the automation
// driver answers.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "engine/services/ServiceRecord.hpp"
#include "engine/services/SignInService.hpp"

namespace ludo::frontend {

class HeadlessSignInService final : public engine::SignInService {
public:
    void signIn(engine::SignInProvider provider, Callback done) override {
        signIns.push_back(provider);
        engine::keepLast(signIns);
        engine::ServiceRecord::process().record("signIn", "signIn", {{"provider", providerName(provider)}});
        pending_.emplace_back(provider, std::move(done));
    }
    void signOut(engine::SignInProvider provider) override {
        signOuts.push_back(provider);
        engine::keepLast(signOuts);
        engine::ServiceRecord::process().record("signIn", "signOut", {{"provider", providerName(provider)}});
    }

    /// Completes the oldest waiting sign-in of the provider; false when none waits.
    bool answer(engine::SignInProvider provider, const engine::SignInResult& result) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->first != provider) continue;
            auto done = std::move(it->second);
            pending_.erase(it);
            if (done) done(result);
            return true;
        }
        return false;
    }
    /// The providers of the waiting sign-ins, oldest first.
    std::vector<engine::SignInProvider> waiting() const {
        std::vector<engine::SignInProvider> out;
        for (const auto& p : pending_)
            out.push_back(p.first);
        return out;
    }

    static const char* providerName(engine::SignInProvider p) {
        return p == engine::SignInProvider::Google ? "google" : "facebook";
    }

    std::vector<engine::SignInProvider> signIns;
    std::vector<engine::SignInProvider> signOuts;

private:
    std::deque<std::pair<engine::SignInProvider, Callback>> pending_;
};

} // namespace ludo::frontend
