/*
 * Keeps a map of keys to secret values in memory and mirrors it in one private file. Opening
 * checks the file, reads it whole and parses it into values_; lookups then answer from that map
 * without touching the disk. A change is made on a copy of the map, handed to persist, and swapped
 * in only when persist succeeds, so a failed write leaves the map as it was. The process-wide
 * store sits in slot and is created on demand.
 */
#include "engine/storage/ProtectedStore.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/storage/DataFolder.hpp"

namespace ludo::engine {
namespace {

// File layout: the magic line, then per entry a 4-byte big-endian key length, the key, a 4-byte
// big-endian value length and the value.
constexpr std::string_view magic = "LUDO-PROTECTED 1\n";
// Limits keys and values alike to 1,048,576 bytes. The set method refuses what takeField would
// reject, so an entry it accepts can be read back.
constexpr std::uint32_t maxField = 1u << 20;
constexpr mode_t fileMode = S_IRUSR | S_IWUSR;

std::string errnoText(int e) {
    return std::error_code(e, std::generic_category()).message();
}

// Clears a buffer that held secrets; the compiler may not drop this as a dead store.
void wipe(std::string& s) {
    if (!s.empty()) ::explicit_bzero(s.data(), s.size());
    s.clear();
}

// The highest byte goes first: 300 becomes 00 00 01 2C.
void putLength(std::string& out, std::size_t n) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((n >> shift) & 0xff));
}

// Success cuts the field off the front of the input, so repeated calls walk through the file.
// After a failure the four length bytes may already be gone, so the caller has to give up. A
// length of 3 followed by two bytes fails.
bool takeField(std::string_view& in, std::string& out) {
    if (in.size() < 4) return false;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    if (n > maxField || in.size() < n) return false;
    out.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

bool parse(std::string_view in, std::map<std::string, std::string, std::less<>>& values) {
    // An empty file fails here and counts as unreadable, while the magic line alone is a valid
    // empty store.
    if (in.substr(0, magic.size()) != magic) return false;
    in.remove_prefix(magic.size());
    while (!in.empty()) {
        std::string key, value;
        if (!takeField(in, key) || !takeField(in, value)) {
            wipe(value);
            return false;
        }
        values[std::move(key)] = std::move(value);
    }
    return true;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const auto n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes a rename inside the folder last through a power cut, which syncing the file alone does not
// promise.
bool syncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::unique_ptr<ProtectedStore>& slot() {
    static std::unique_ptr<ProtectedStore> current;
    return current;
}

} // namespace

ProtectedStore::~ProtectedStore() {
    for (auto& [key, value] : values_)
        wipe(value);
}

std::unique_ptr<ProtectedStore> ProtectedStore::openInMemory() {
    return std::unique_ptr<ProtectedStore>(new ProtectedStore({}));
}

std::unique_ptr<ProtectedStore> ProtectedStore::open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    if (!createPrivateFolder(dataDir, ec)) {
        Log::error("Protected store: cannot create the data folder {}: {}", dataDir.string(), ec.message());
        return nullptr;
    }
    const auto file = dataDir / fileName;
    auto store = std::unique_ptr<ProtectedStore>(new ProtectedStore(file));

    // O_NOFOLLOW turns a symbolic link into ELOOP. O_NONBLOCK keeps the call from hanging on a
    // named pipe, which the type check below then refuses.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return store; // created with the first write
        Log::error("Protected store: cannot open {}: {}", file.string(),
                   errno == ELOOP ? "it is a symbolic link" : errnoText(errno));
        return nullptr;
    }
    struct stat st {};
    // These checks look at the open descriptor, so they hold for the very file that is read, even
    // if its name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        Log::error("Protected store: refusing {}: not a regular file of this user", file.string());
        ::close(fd);
        return nullptr;
    }
    if ((st.st_mode & 07777) != fileMode) {
        if (::fchmod(fd, fileMode) != 0) {
            Log::error("Protected store: cannot restrict the mode of {}: {}", file.string(),
                       errnoText(errno));
            ::close(fd);
            return nullptr;
        }
        Log::warn("Protected store: {} had mode {:o}; set it to 600", file.string(), st.st_mode & 07777);
    }

    std::string content;
    char buffer[4096];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close may change errno before the log line uses it.
            const int e = errno;
            ::close(fd);
            wipe(content);
            ::explicit_bzero(buffer, sizeof buffer);
            Log::error("Protected store: cannot read {}: {}", file.string(), errnoText(e));
            return nullptr;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::explicit_bzero(buffer, sizeof buffer);
    ::close(fd);

    const bool ok = parse(content, store->values_);
    wipe(content);
    if (ok) return store;

    // Entries ahead of the damage may already be in the map; they are dropped so the store starts
    // empty.
    for (auto& [key, value] : store->values_)
        wipe(value);
    store->values_.clear();
    auto aside = file;
    aside += ".corrupt";
    // Replaces an older aside file. If the move fails, open returns null, since a later write
    // would replace the unreadable file.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::error("Protected store: {} is unreadable and could not be moved aside: {}", file.string(),
                   ec.message());
        return nullptr;
    }
    syncDirectory(dataDir);
    Log::warn("Protected store: {} was unreadable; moved aside to {} and started empty", file.string(),
              aside.string());
    return store;
}

std::optional<std::string> ProtectedStore::get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool ProtectedStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool ProtectedStore::set(std::string_view key, std::string_view value) {
    if (key.empty() || key.size() > maxField || value.size() > maxField) {
        Log::warn("Protected store: refused a key or value of an unusable size");
        return false;
    }
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return true;
    Map next = values_;
    next[std::string(key)] = std::string(value);
    const bool ok = persist(next);
    if (ok) std::swap(values_, next);
    // After the swap this copy holds the old values, otherwise the rejected new ones; both are
    // cleared before the map frees them.
    for (auto& [k, v] : next)
        wipe(v);
    if (!ok) Log::error("Protected store: could not store key {}", key);
    return ok;
}

bool ProtectedStore::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return true;
    Map next = values_;
    // Erasing alone would free the value's memory without clearing it.
    wipe(next.find(key)->second);
    next.erase(std::string(key));
    const bool ok = persist(next);
    if (ok) std::swap(values_, next);
    for (auto& [k, v] : next)
        wipe(v);
    if (!ok) Log::error("Protected store: could not delete key {}", key);
    return ok;
}

bool ProtectedStore::persist(const Map& values) {
    // A memory-only store has nothing to write; reporting success lets the caller swap the change
    // in.
    if (path_.empty()) return true;
    std::string data(magic);
    for (const auto& [key, value] : values) {
        putLength(data, key.size());
        data += key;
        putLength(data, value.size());
        data += value;
    }
    auto temp = path_;
    temp += ".tmp";
    ::unlink(temp.c_str()); // a leftover of a crash in the middle of a write
    // O_EXCL makes the write fail rather than reuse something that appeared under this name after
    // the unlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode);
    if (fd < 0) {
        wipe(data);
        return false;
    }
    // The umask may only take bits away, but make the mode exact all the same.
    bool ok = ::fchmod(fd, fileMode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // Closing comes first in the expression so it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    wipe(data);
    // The old file stays in place until the new content is synced; renaming sooner could leave a
    // partial file after a crash.
    if (ok) ok = ::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(path_.parent_path());
    return true;
}

ProtectedStore& ProtectedStore::instance() {
    auto& current = slot();
    // Also runs after a null was installed, giving a new empty store. The returned reference lasts
    // only as long as the installed store.
    if (!current) current = openInMemory();
    return *current;
}

std::unique_ptr<ProtectedStore> ProtectedStore::install(std::unique_ptr<ProtectedStore> store) {
    auto previous = std::move(slot());
    slot() = std::move(store);
    return previous;
}

} // namespace ludo::engine
