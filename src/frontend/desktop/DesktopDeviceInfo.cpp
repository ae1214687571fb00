/*
 * Gathers a Linux desktop's facts once, in the constructor: the model from the firmware's DMI
 * files, the system from uname and an identifier from the data folder. A stored identifier is kept
 * if it has the right form; otherwise a fresh one is made and written back, and this run uses it
 * even when the write fails.
 */
#include "frontend/desktop/DesktopDeviceInfo.hpp"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/random.h>
#include <sys/utsname.h>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/core/Log.hpp"

namespace ludo::frontend {
namespace {

std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // getline has already dropped the newline. A file that cannot be read leaves the line empty,
    // which callers treat as absent.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

bool isIdentifier(const std::string& s) {
    // 16 bytes at two hex digits each make 32 characters; a file holding anything else is replaced
    // by a fresh identifier.
    if (s.size() != 32) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string freshIdentifier() {
    std::uint8_t bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const auto n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        // getrandom may return fewer bytes than asked, hence the loop. If it fails, the fallback
        // below fills all 16 bytes anew.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rd());
    }
    std::string hex;
    for (const auto b : bytes)
        hex += fmt::format("{:02x}", b);
    return hex;
}

// Writes the identifier through a temporary file so a crash never leaves half of one.
bool storeIdentifier(const std::filesystem::path& file, const std::string& id) {
    auto temp = file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = id + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    // close stands first so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace

DesktopDeviceInfo::DesktopDeviceInfo(const std::filesystem::path& dataDir, std::string version) {
    facts_.version = std::move(version);

    std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
    // Vendor "Acme" with product "Book 5" gives "Acme Book 5"; product "Acme Book" already starts
    // with the vendor and stays as it is.
    if (!vendor.empty() && !product.empty() && product.rfind(vendor, 0) != 0)
        product = vendor + " " + product;
    facts_.model = product.empty() ? std::string("Linux PC") : product;

    struct utsname u {};
    if (::uname(&u) == 0)
        facts_.system = fmt::format("{} {} {}", u.sysname, u.release, u.machine);
    else
        facts_.system = "Linux";

    const auto file = dataDir / idFileName;
    auto id = firstLine(file);
    if (!isIdentifier(id)) {
        id = freshIdentifier();
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (!storeIdentifier(file, id))
            engine::Log::warn("Cannot keep the device identifier in {}; it lasts for this run only",
                              file.string());
    }
    facts_.uniqueId = id;
}

} // namespace ludo::frontend
