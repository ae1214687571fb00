// HeadlessSignInService: records requests and keeps them waiting until a test answers.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "engine/SignInService.hpp"

namespace ludo::engine {

class HeadlessSignInService final : public SignInService {
public:
    void signIn(SignInProvider provider, Callback done) override {
        signIns.push_back(provider);
        pending_.emplace_back(provider, std::move(done));
    }
    void signOut(SignInProvider provider) override { signOuts.push_back(provider); }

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

    std::vector<SignInProvider> signIns;
    std::vector<SignInProvider> signOuts;

private:
    std::deque<std::pair<SignInProvider, Callback>> pending_;
};

} // namespace ludo::engine
