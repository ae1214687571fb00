#include "engine/storage/DataFolder.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace ludo::engine {

bool createPrivateFolder(const std::filesystem::path& dir, std::error_code& ec) {
    ec.clear();
    if (std::filesystem::is_directory(dir, ec)) return true;
    ec.clear();
    constexpr mode_t folderMode = S_IRWXU;
    std::filesystem::path built;
    for (const auto& part : dir) {
        built /= part;
        if (::mkdir(built.c_str(), folderMode) == 0) {
            // The umask may only take bits away, but make the mode exact all the same.
            ::chmod(built.c_str(), folderMode);
            continue;
        }
        if (errno == EEXIST) continue; // whether it is a folder is checked once at the end
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

} // namespace ludo::engine
