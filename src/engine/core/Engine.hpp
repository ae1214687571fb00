// Engine: owns the frame clock, the scenes, the routines, the tweens and the input routing, and runs
// one frame in a fixed order:
//   input and back key; update; routines due; tweens; lateUpdate; end-of-frame routines;
//   deferred destroys; scene load.
// Drawing is the window backend's business, after frame(). Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RoutineScheduler.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/tween/TweenEngine.hpp"
#include "engine/ui/EventSystem.hpp"

namespace ludo::engine {

class GameObject;
class Component;

struct EngineConfig {
    double fixedStep = 1.0 / 60.0; ///< frame length used by advance()
};

/// A template (prefab): builds an object tree under `parent` and returns its root.
using Template = std::function<GameObject&(GameObject& parent)>;

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process; exactly one exists while the program (or a test) runs.
    static Engine& instance();
    static bool exists();
    /// Game time and tweens back at normal speed, after a pause or a slowed moment; nothing when no
    /// engine runs.
    static void resetTimeScales();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return scenes_; }
    RoutineScheduler& routines() { return routines_; }
    TweenEngine& tweens() { return tweens_; }
    EventSystem& eventSystem() { return eventSystem_; }
    const EngineConfig& config() const { return config_; }

    /// Runs one frame of `seconds` (unscaled).
    void frame(double seconds);
    /// Runs frames of the fixed step until `seconds` have passed (a shorter last frame keeps it exact).
    void advance(double seconds);
    void runFrames(int count);

    // Back key (Escape, Android back): down for exactly one frame after it was pressed.
    void pressBack() { backPending_ = true; }
    bool backKeyDown() const { return backDown_; }

    /// A new root object in the active scene (in the kept scene when no scene is loaded yet).
    GameObject& createObject(std::string name);
    /// Builds a template under `parent`; its components wake once the whole tree exists.
    GameObject& instantiate(const Template& t, GameObject& parent);
    /// Active scene first, then the kept objects; "" or "/" is nothing.
    GameObject* find(std::string_view path) const { return scenes_.find(path); }
    void dontDestroyOnLoad(GameObject& o) { scenes_.dontDestroyOnLoad(o); }

    // Object bookkeeping used by GameObject.
    void scheduleDestroy(GameObject& o);
    bool building() const { return buildDepth_ > 0; }
    void beginBuild() { ++buildDepth_; }
    void endBuild() { --buildDepth_; }

private:
    void collect(GameObject& o);
    void runDestroys();
    /// Decides whether decorative animations step in the frame that begins.
    void stepDecorations(double seconds);

    EngineConfig config_;
    Time time_;
    RoutineScheduler routines_{time_};
    TweenEngine tweens_{&time_};
    EventSystem eventSystem_;
    SceneManager scenes_;
    std::vector<Weak<GameObject>> pendingDestroy_;
    std::vector<Component*> frameList_;
    int buildDepth_ = 0;
    double decorativeClock_ = 0;    ///< real time since the last decorative step
    double decorativeGameTime_ = 0; ///< scaled time since the last decorative step
    bool backPending_ = false;
    bool backDown_ = false;
    bool inFrame_ = false;
    static Engine* instance_;
};

} // namespace ludo::engine
