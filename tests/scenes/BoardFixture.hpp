// BoardFixture: a board scene on a headless engine with in-memory stored settings and recording
// services, loaded the way the table selection loads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "frontend/headless/HeadlessAudioService.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "match/BoardView.hpp"
#include "match/PinView.hpp"
#include "net/PvObject.hpp"
#include "scenes/BoardScene.hpp"

namespace ludo::testsupport {

class BoardFixture : public ::testing::Test {
protected:
    using PinColor = match::PinView::PinColor;

    void SetUp() override {
        engine::Prefs::install(engine::Prefs::openInMemory());
        auto services = frontend::headless::services();
        audio_ = dynamic_cast<frontend::HeadlessAudioService*>(services->audio.get());
        engine::Services::install(std::move(services));
        engine::Log::setEnabled(false);
    }

    void TearDown() override {
        engine_.reset();
        engine::Log::setEnabled(true);
        engine::Services::install(nullptr);
        engine::Prefs::install(nullptr);
    }

    /// Loads `scene` ("Board" or an offline board) with the stored colour and seat count, and runs until
    /// the board has started.
    match::BoardView& loadBoard(const std::string& pinColor = "RedPinToggle",
                                const std::string& playerType = "4playerToggle",
                                const std::string& scene = "Board") {
        engine_.reset();
        engine::Prefs::instance().setString("pinColor", pinColor);
        engine::Prefs::instance().setString("PlayerType", playerType);
        engine_ = std::make_unique<engine::Engine>();
        engine_->scenes().registerScene(scene, &scenes::buildBoardScene);
        engine_->scenes().loadSceneAsync(scene);
        // The load completes at the end of the first frame; the board starts in the second.
        engine_->runFrames(2);
        EXPECT_NE(match::BoardView::instance, nullptr);
        return *match::BoardView::instance;
    }

    match::BoardView& board() { return *match::BoardView::instance; }

    /// Gives every piece the ids 1-16 in pinList order, as an offline game does.
    void numberPieces() {
        int id = 1;
        for (auto* p : board().pinList)
            p->id = id++;
    }

    /// The k-th piece (0-3) of a colour.
    match::PinView& pin(PinColor c, int k) { return *board().pinList[static_cast<int>(c) * 4 + k]; }

    void putAt(match::PinView& p, int position) {
        p.currentPositon = position;
        board().placePin(p);
        board().setLayer(p);
    }

    static net::PvObject move(int pinId, int dice, int bytePin) {
        net::PvObject o;
        o.PutInt("PIN_ID", pinId);
        o.PutInt("DICE", dice);
        o.PutInt("BYTE_PIN", bytePin);
        return o;
    }

    /// The sources started since the test began, oldest first.
    std::vector<std::string> playedSources() const {
        std::vector<std::string> out;
        for (const auto& c : audio_->calls)
            if (c.op == frontend::HeadlessAudioService::Op::Play) out.push_back(c.request.source);
        return out;
    }
    bool played(const std::string& source) const {
        for (const auto& s : playedSources())
            if (s == source) return true;
        return false;
    }

    double now() const { return engine_->time().time; }

    std::unique_ptr<engine::Engine> engine_;
    frontend::HeadlessAudioService* audio_ = nullptr;
};

} // namespace ludo::testsupport
