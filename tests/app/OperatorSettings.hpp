// What the end-to-end tests of the real client share: a settings file naming a reference operator,
// and reading the driver's answers.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <boost/json.hpp>

#include "server/ServerHarness.hpp"

namespace ludo::app::test {

/// The client's settings file for this operator (the client is version 1.0); `pin` replaces the
/// operator's public key.
inline std::filesystem::path writeSettings(const std::filesystem::path& dir,
                                           const server::testing::ServerHarness& server,
                                           const std::string& pin = {}) {
    const auto& c = server.config();
    const std::string base = "https://127.0.0.1:" + std::to_string(server.apiPort()) + "/";
    const auto path = dir / "ludo.toml";
    std::ofstream f(path);
    f << "game_key = \"" << c.gameKey << "\"\n"
      << "api_base_url = \"" << base << "api/\"\n"
      << "api_base_url_quill = \"" << base << "quill/\"\n"
      << "authorization_token = \"" << c.authorizationToken << "\"\n"
      << "request_hash_key = \"" << c.requestHashKey << "\"\n"
      << "pinned_public_key = \"" << (pin.empty() ? server.tls().pin() : pin) << "\"\n"
      << "api_key = \"" << c.apiKey << "\"\n"
      << "store_url = \"" << base << "store/ludo\"\n"
      << "support_email = \"support@ludo.localhost\"\n"
      << "site_url = \"" << base << "\"\n"
      << "cash_game = false\n"
      << "social_password = \"e2e-social-password\"\n"
      << "version = \"1.0\"\n"
      << "ca_file = \"" << server.tls().certFile().string() << "\"\n";
    return path;
}

/// Whether a driver answer says "ok": true.
inline bool isOk(const boost::json::object& a) {
    const auto* ok = a.if_contains("ok");
    return ok && ok->is_bool() && ok->get_bool();
}

} // namespace ludo::app::test
