// DevBonus: a development option of the reference operator: puts a test account anywhere on the
// daily bonus ladder by setting the last day it claimed and the UTC date of that claim.
#pragma once

#include <string>

namespace ludo::server {

class Database;

class DevBonus {
public:
    /// `spec` is "email:LAST_DAY:LAST_CLAIM_DATE" (the date as YYYY-MM-DD, or empty for never). Empty
    /// on success, else what is wrong with the option's text.
    static std::string apply(Database& db, const std::string& spec);
};

} // namespace ludo::server
