// libFuzzer target over the automation driver: a byte stream -> lines -> JSON commands -> answers,
// against a small scene of every widget the driver reads or presses. Every line, good or bad,
// must get exactly one answer that is a JSON object with "ok", and an "error" text when not ok.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/json/parse.hpp>

#include "app/AutomationDriver.hpp"
#include "app/DriverHost.hpp"
#include "app/LineBuffer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"

namespace {

using namespace ludo;

// The driver's backend without real time: a few frames per request, and a wait that gives up
// after a few frames (the driver answers that as a failed command) instead of running out the
// clock of a long timeout.
class FuzzHost : public app::DriverHost {
public:
    explicit FuzzHost(engine::Engine& e) : engine_(e) {}
    void newLine() { waits_ = 0; }

    bool virtualTime() const override { return true; }
    void advance(double seconds) override {
        for (int i = 0; i < 3 && seconds > 0; ++i, seconds -= engine_.config().fixedStep)
            engine_.frame(engine_.config().fixedStep);
    }
    void frame() override { engine_.frame(engine_.config().fixedStep); }
    void waitFrame() override {
        if (++waits_ > 5) throw std::runtime_error("fuzz: wait cut short");
        frame();
    }
    std::string screenshot(const std::filesystem::path&) override { return "no window"; }

private:
    engine::Engine& engine_;
    int waits_ = 0;
};

void buildScene(engine::Scene& scene) {
    using namespace engine;
    GameObject& canvas = scene.createRoot("Canvas");
    GameObject& panel = canvas.createChild("Panel");
    GameObject& play = panel.createChild("Play");
    play.addComponent<Image>();
    play.addComponent<Button>();
    GameObject& music = panel.createChild("Music");
    music.addComponent<Toggle>().setIsOn(true);
    GameObject& name = panel.createChild("Name");
    name.addComponent<InputField>();
    panel.createChild("Label").addComponent<Text>("Hello");
    GameObject& off = canvas.createChild("Hidden");
    off.addComponent<Button>();
    off.setActive(false);
}

engine::Engine* theEngine = nullptr;
FuzzHost* theHost = nullptr;
app::AutomationDriver* theDriver = nullptr;

void check(const std::string& answer) {
    boost::system::error_code ec;
    const auto v = boost::json::parse(answer, ec);
    if (ec || !v.is_object()) __builtin_trap();
    const auto* ok = v.get_object().if_contains("ok");
    if (!ok || !ok->is_bool()) __builtin_trap();
    if (!ok->get_bool()) {
        const auto* error = v.get_object().if_contains("error");
        if (!error || !error->is_string() || error->get_string().empty()) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setEnabled(false);
    theEngine = new engine::Engine();
    theEngine->scenes().registerScene("Main", buildScene);
    theEngine->scenes().registerScene("Other", [](engine::Scene& s) { s.createRoot("Other"); });
    theHost = new FuzzHost(*theEngine);
    theDriver = new app::AutomationDriver(*theEngine, *theHost);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input starts from the same scene.
    theEngine->scenes().loadSceneAsync("Main");
    theEngine->frame(theEngine->config().fixedStep);

    app::LineBuffer lines(256);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto answerAll = [](std::optional<app::LineBuffer::Line> line) {
        if (!line) return false;
        theHost->newLine();
        check(line->tooLong ? theDriver->overlongLineAnswer() : theDriver->handle(line->text));
        return true;
    };
    // Arrives in pieces of uneven size, as from a pipe.
    for (std::size_t pos = 0, piece = 1; pos < bytes.size(); pos += piece, piece = piece * 3 % 61 + 1) {
        lines.append(bytes.substr(pos, piece));
        while (answerAll(lines.take())) {
        }
    }
    answerAll(lines.takeRest());
    return 0;
}
