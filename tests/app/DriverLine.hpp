// One command line to the automation driver of a running `ludo` and its answer, and the
// environment that keeps a run away from the player's own settings.
#pragma once

#include <filesystem>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "LudoProcess.hpp"

namespace ludo::app::test {

/// The environment of a run whose settings live under `dir` only.
inline LudoProcess::Env isolatedEnv(const std::filesystem::path& dir) {
    LudoProcess::Env env;
    env.set = {{"XDG_CONFIG_HOME", (dir / "config").string()}};
    env.unset = {"LUDO_CONFIG"};
    return env;
}

/// Writes `line` to the driver and reads its answer as a JSON object (empty, and a test failure, when
/// there is none or it is not an object); `raw` (if given) receives the answer as the program wrote it.
inline boost::json::object askLine(LudoProcess& process, const std::string& line,
                                   std::string* raw = nullptr) {
    if (!process.writeLine(line)) {
        ADD_FAILURE() << "cannot write " << line;
        return {};
    }
    auto answer = process.readLine();
    if (!answer) {
        ADD_FAILURE() << "no answer to " << line;
        return {};
    }
    if (raw) *raw = *answer;
    boost::system::error_code ec;
    boost::json::value v = boost::json::parse(*answer, ec);
    if (ec || !v.is_object()) {
        ADD_FAILURE() << "not a JSON object: " << *answer;
        return {};
    }
    return v.get_object();
}

} // namespace ludo::app::test
