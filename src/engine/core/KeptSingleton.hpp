// KeptSingleton: a component of which the run keeps exactly one, across scene loads.
//
// The first one built becomes `T::instance` and its object is kept when a scene loads (when an engine
// runs). Every scene may bring its own copy so that it also works when started on its own; such a
// second copy leaves `instance` alone and removes its object when it wakes (see dropIfDuplicate()).
// The first one gives `instance` up again when it is destroyed.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"

namespace ludo::engine {

template <typename T> class KeptSingleton : public Component {
public:
    static inline T* instance = nullptr;

    ~KeptSingleton() override {
        if (instance == self_) instance = nullptr;
    }

protected:
    /// `self` is the deriving component's `this`: T is not built yet here, so casting ours would not
    /// name a T.
    explicit KeptSingleton(T* self) : self_(self) {
        if (instance) {
            duplicate_ = true;
            return;
        }
        instance = self;
        if (Engine::exists()) Engine::instance().dontDestroyOnLoad(gameObject());
    }

    /// True for a copy built while another one was `instance`.
    bool isDuplicate() const { return duplicate_; }

    /// For awake(): a duplicate destroys its object (at the end of the frame) and answers true.
    bool dropIfDuplicate() {
        if (!duplicate_) return false;
        gameObject().destroy();
        return true;
    }

private:
    T* self_;
    bool duplicate_ = false;
};

} // namespace ludo::engine
