// HeadlessSignInService: records requests and keeps them waiting until a test or the automation
// driver answers.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "engine/ServiceRecord.hpp"
#include "engine/SignInService.hpp"

namespace ludo::engine {

class HeadlessSignInService final : public SignInService {
public:
    void signIn(SignInProvider provider, Callback done) override {
        signIns.push_back(provider);
        keepLast(signIns);
        ServiceRecord::process().record("signIn", "signIn", {{"provider", providerName(provider)}});
        pending_.emplace_back(provider, std::move(done));
    }
    void signOut(SignInProvider provider) override {
        signOuts.push_back(provider);
        keepLast(signOuts);
        ServiceRecord::process().record("signIn", "signOut", {{"provider", providerName(provider)}});
    }

    /// Completes the oldest waiting sign-in of the provider; false when none waits.
    bool answer(SignInProvider provider, const SignInResult& result) {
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
    std::vector<SignInProvider> waiting() const {
        std::vector<SignInProvider> out;
        for (const auto& p : pending_)
            out.push_back(p.first);
        return out;
    }

    static const char* providerName(SignInProvider p) {
        return p == SignInProvider::Google ? "google" : "facebook";
    }

    std::vector<SignInProvider> signIns;
    std::vector<SignInProvider> signOuts;

private:
    std::deque<std::pair<SignInProvider, Callback>> pending_;
};

} // namespace ludo::engine
