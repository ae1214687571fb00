// DataFolder: creating the folder that holds the player's stored data.
#pragma once

#include <filesystem>
#include <system_error>

namespace ludo::engine {

/// Makes `dir` and any missing folders above it, each with mode 700 (only this user may look in),
/// as the base-directory rules ask for data folders. A folder that already exists keeps its mode:
/// it may be one the user chose and shares. False with `ec` set when `dir` is not a usable folder.
bool createPrivateFolder(const std::filesystem::path& dir, std::error_code& ec);

} // namespace ludo::engine
