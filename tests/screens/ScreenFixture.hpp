// ScreenFixture: a headless engine with in-memory stored settings and recording services, for the
// screens' own tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "frontend/headless/HeadlessAudioService.hpp"
#include "frontend/headless/HeadlessServices.hpp"
#include "frontend/headless/HeadlessVibrationService.hpp"

namespace ludo::testsupport {

// Installs process-wide settings, services and a log hook around one engine per test. Derived
// fixtures call this SetUp first, then build their screens on engine_.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Prefs::install(engine::Prefs::openInMemory());
        auto services = frontend::headless::services();
        // The pointers are taken before the move and stay valid after it, because only ownership
        // changes hands. They are borrowed: once TearDown uninstalls the services they must not be
        // used.
        audio_ = dynamic_cast<frontend::HeadlessAudioService*>(services->audio.get());
        vibration_ = dynamic_cast<frontend::HeadlessVibrationService*>(services->vibration.get());
        engine::Services::install(std::move(services));
        engine::Log::setEnabled(true);
        // The line is copied because a string_view does not own its text. The hook captures this
        // fixture, so it has to be removed before the fixture is destroyed.
        engine::Log::setHook([this](engine::LogLevel, std::string_view line) { log_.emplace_back(line); });
        engine_ = std::make_unique<engine::Engine>();
    }

    void TearDown() override {
        // The engine goes first, while the services and settings its objects may use still exist.
        engine_.reset();
        engine::Log::setHook(nullptr);
        engine::Services::install(nullptr);
        engine::Prefs::install(nullptr);
    }

    std::vector<std::string> playedSources() const {
        std::vector<std::string> out;
        // Keeps the order of the calls and skips every operation other than Play.
        for (const auto& c : audio_->calls)
            if (c.op == frontend::HeadlessAudioService::Op::Play) out.push_back(c.request.source);
        return out;
    }
    bool logMentions(std::string_view text) const {
        for (const auto& l : log_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<engine::Engine> engine_;
    frontend::HeadlessAudioService* audio_ = nullptr;
    frontend::HeadlessVibrationService* vibration_ = nullptr;
    std::vector<std::string> log_;
};

} // namespace ludo::testsupport
