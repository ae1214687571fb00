// PasswordReset: a forgotten password is never replaced on request, since anyone may ask for anyone.
// The account gets a reset code instead (written to the log: the development stand-in for the
// e-mail), good for half an hour. Until the code is redeemed the old password keeps working; the code
// also signs the player in, and changing the password with the code as the old one redeems it.
// The answer is the same whether or not the address has an account.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/Database.hpp"

namespace ludo::server::PasswordReset {

constexpr int kCodeSeconds = 30 * 60;
constexpr std::string_view kAnswer =
    "If this address has an account, a reset code is on its way. Sign in with the code, then change your "
    "password";

/// Issues a code for the password account named `email`, if there is one; nothing otherwise.
void request(Database& db, const std::string& email);
/// Whether `code` is the account's live reset code (compared in constant time).
bool matches(Database& db, std::int64_t userId, std::string_view code);

} // namespace ludo::server::PasswordReset
