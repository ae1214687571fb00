/*
 * Keeps the settings in a map in memory and mirrors each change to a SQLite table as it is made.
 * The getters read the map alone; the setters go through write(), persist() and store(), and a key
 * whose disk write fails waits in unsaved_ until a later write succeeds. open() prepares the
 * folder, lets openFile() check and load the store, and on damage moves the file aside and starts
 * a fresh one. A Prefs without a database handle works from memory only, which is also what
 * instance() supplies until a store is installed.
 */
#include "engine/storage/Prefs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <sqlite3.h>

#include "engine/core/Log.hpp"
#include "engine/storage/DataFolder.hpp"

namespace ludo::engine {
namespace {

// Kinds as written in the file; never renumber.
constexpr int kindInt = 0;
constexpr int kindFloat = 1;
constexpr int kindString = 2;

int primary(int rc) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xff is 11, SQLITE_CORRUPT.
    return rc & 0xff;
}

// Codes after which retrying the same file cannot help: its content is not a store of ours.
bool unreadable(int rc) {
    // Codes for a locked file, a full disk or a failed read are left out on purpose: they say
    // nothing about the content, so the file must not be moved aside for them.
    const int p = primary(rc);
    return p == SQLITE_NOTADB || p == SQLITE_CORRUPT || p == SQLITE_ERROR || p == SQLITE_FORMAT;
}

// Joins the general text of the code with the connection's own message, unless both are the same.
// The message belongs to the latest call on `db`, so this has to run before the handle is closed
// or used again.
std::string describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text;
}

// Runs a statement that needs no parameters; the first row's first column goes to `firstValue`.
int run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // A failed prepare leaves `st` null, so there is nothing to finalize.
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    // Steps through all rows although only the first is kept, because the statement reports its
    // final result after the last one.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (first && firstValue) {
            const auto* text = sqlite3_column_text(st, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    auto p = file;
    // `+=` extends the file name itself, whereas `/=` would add a path component.
    p += std::string(suffix);
    return p;
}

// Moves an unreadable store and its write-ahead log aside, never over an earlier bad copy.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path target;
    for (int n = 0; n < 1000; ++n) {
        // The names tried end in ".corrupt", ".corrupt.1", ".corrupt.2" and so on. A name also
        // counts as taken when only its log exists, since the log moves along.
        target = withSuffix(file, n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n));
        if (!std::filesystem::exists(target, ec) && !std::filesystem::exists(withSuffix(target, "-wal"), ec))
            break;
    }
    std::filesystem::rename(file, target, ec);
    if (ec) return std::nullopt;
    // SQLite finds a log by the database's name plus "-wal". The log therefore takes the new name
    // to stay with its data, and must not remain beside the fresh store created under the old
    // name.
    const auto wal = withSuffix(file, "-wal");
    if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, withSuffix(target, "-wal"), ec);
    // The shared-memory index is rebuilt from the log; it holds nothing of its own.
    std::filesystem::remove(withSuffix(file, "-shm"), ec);
    return target;
}

constexpr mode_t fileMode = S_IRUSR | S_IWUSR;

// Creates the store's file private to the user before SQLite opens it (SQLite would create it with
// 644 less the umask; its log and index files copy the main file's mode), and narrows the mode of
// a file of ours that an older build or another tool left wider. Anything unusable is left to
// SQLite, whose open then reports why.
void makePrivate(const std::filesystem::path& file, bool create) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so the mode change below cannot reach a
    // file elsewhere.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), fileMode);
    if (fd < 0) return;
    struct stat st {};
    // Quietly: the settings hold nothing secret (the protected store does), only the player's own.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != fileMode)
        ::fchmod(fd, fileMode);
    ::close(fd);
}

// Makes new and renamed entries in the folder durable; syncing a file does not by itself guarantee
// that its name survives a power loss. Best effort, as failures are ignored.
void syncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::unique_ptr<Prefs>& slot() {
    static std::unique_ptr<Prefs> current;
    return current;
}

} // namespace

// Takes over `db` and closes it in the destructor; null means memory only.
Prefs::Prefs(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}

Prefs::~Prefs() {
    // The statements go first: while one is open, sqlite3_close_v2 only postpones the closing.
    finalizeStatements();
    if (db_) sqlite3_close_v2(db_);
}

void Prefs::finalizeStatements() {
    for (auto* st : {upsert_, remove_, removeAll_})
        if (st) sqlite3_finalize(st);
    upsert_ = remove_ = removeAll_ = nullptr;
}

// Without a handle the setters still change the map but return false, because nothing reached a
// disk.
std::unique_ptr<Prefs> Prefs::openInMemory() {
    return std::unique_ptr<Prefs>(new Prefs(nullptr, {}));
}

std::unique_ptr<Prefs> Prefs::open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    if (!createPrivateFolder(dataDir, ec)) {
        Log::error("Stored settings: cannot create the data folder {}: {}", dataDir.string(), ec.message());
        return nullptr;
    }
    const auto file = dataDir / fileName;
    // Asked before openFile(), which creates the file when it is missing.
    const bool existed = std::filesystem::exists(file, ec);

    std::string whyNot;
    bool corrupt = false;
    if (auto prefs = openFile(file, &whyNot, &corrupt)) {
        if (!existed) syncDirectory(dataDir);
        return prefs;
    }
    // The content was not found to be at fault, so the file stays in place for a later run.
    if (!corrupt) {
        Log::error("Stored settings: cannot open {}: {}", file.string(), whyNot);
        return nullptr;
    }
    const auto aside = moveAside(file);
    if (!aside) {
        Log::error("Stored settings in {} are unreadable ({}) and could not be moved aside", file.string(),
                   whyNot);
        return nullptr;
    }
    std::string whyNotAgain;
    bool corruptAgain = false;
    // One second try only: if the fresh store fails as well, the reason is logged and the caller
    // gets null.
    auto fresh = openFile(file, &whyNotAgain, &corruptAgain);
    if (!fresh) {
        Log::error(
            "Stored settings in {} were unreadable ({}), moved aside to {}; a fresh store failed too: {}",
            file.string(), whyNot, aside->string(), whyNotAgain);
        return nullptr;
    }
    // Covers both the rename of the old file and the creation of the new one.
    syncDirectory(dataDir);
    Log::warn("Stored settings in {} were unreadable ({}); moved aside to {} and started with defaults",
              file.string(), whyNot, aside->string());
    return fresh;
}

// Opens, checks and loads one file. On failure it returns null with the reason in `whyNot`;
// `corrupt` becomes true when open() should move the file aside and start again.
std::unique_ptr<Prefs> Prefs::openFile(const std::filesystem::path& file, std::string* whyNot,
                                       bool* corrupt) {
    // Has to come before SQLite opens the file: closing any descriptor of a file drops all POSIX
    // locks this process holds on it, which would include SQLite's.
    makePrivate(file, true);
    // Leftovers of a run that ended abruptly are reused by SQLite as they are.
    makePrivate(withSuffix(file, "-wal"), false);
    makePrivate(withSuffix(file, "-shm"), false);
    sqlite3* db = nullptr;
    // SQLite reads the file only when a statement needs it, so a file that is no database gets
    // through here and fails at the first statements below. SQLITE_OPEN_NOMUTEX means that the
    // connection must not be used by two threads at once.
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *whyNot = describe(db, rc);
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // A second copy of the client may hold the lock for a moment; wait briefly rather than fail.
    sqlite3_busy_timeout(db, 1000);

    auto fail = [&](int code, std::string why) -> std::unique_ptr<Prefs> {
        *whyNot = std::move(why);
        *corrupt = unreadable(code);
        sqlite3_close_v2(db);
        return nullptr;
    };

    std::string mode;
    if ((rc = run(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, describe(db, rc));
    // With FULL, a commit in WAL mode syncs the log before it returns, so a stored setting
    // survives a power loss; NORMAL could lose the latest ones.
    if ((rc = run(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, describe(db, rc));
    std::string check;
    // Damage is reported as rows of text while the statement itself succeeds, so the text has to
    // be compared with "ok" as well.
    if ((rc = run(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, describe(db, rc));
    if (check != "ok") {
        // The report spans lines; the log takes one.
        std::replace(check.begin(), check.end(), '\n', ' ');
        return fail(SQLITE_CORRUPT, "integrity check: " + check.substr(0, 200));
    }
    // The value column has no declared type, so SQLite keeps an integer, float or text just as it
    // was bound, and load() can compare the storage type with the kind.
    rc = run(db,
             "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
    if (rc != SQLITE_OK) return fail(rc, describe(db, rc));

    // From here on fail() must not be used, as it would close the handle a second time.
    auto prefs = std::unique_ptr<Prefs>(new Prefs(db, file));
    std::string why;
    if (!prefs->prepare(&why) || !prefs->load(&why)) {
        // The Prefs owns the handle now; let it close it.
        prefs.reset();
        *whyNot = why;
        *corrupt = true;
        return nullptr;
    }
    return prefs;
}

// Compiles the three writing statements once, for reuse until the Prefs is destroyed. If one
// fails, those already compiled stay in their members and the destructor finalizes them.
bool Prefs::prepare(std::string* whyNot) {
    const struct {
        sqlite3_stmt** st;
        const char* sql;
    } statements[] = {
        {&upsert_, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll_, "DELETE FROM prefs"},
    };
    for (const auto& s : statements) {
        const int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr);
        if (rc != SQLITE_OK) {
            *whyNot = describe(db_, rc);
            return false;
        }
    }
    return true;
}

// Fills the map from the table. A row whose kind and storage type do not agree is skipped and
// counted, not treated as damage, so one odd entry does not cost the player all the others.
bool Prefs::load(std::string* whyNot) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        *whyNot = describe(db_, rc);
        return false;
    }
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The byte count keeps a text with a zero byte inside whole.
        std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        const int kind = sqlite3_column_int(st, 1);
        const int type = sqlite3_column_type(st, 2);
        if (kind == kindInt && type == SQLITE_INTEGER) {
            const auto v = sqlite3_column_int64(st, 2);
            // SQLite integers have 64 bits. 2147483648 does not fit an int, so the row is skipped
            // rather than cut to another number.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                ++skipped;
                continue;
            }
            values_[std::move(key)] = static_cast<int>(v);
        } else if (kind == kindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            // An integer is accepted as well: a stored 2 loads as 2.0f.
            values_[std::move(key)] = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (kind == kindString && type == SQLITE_TEXT) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            values_[std::move(key)] =
                std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
        } else {
            ++skipped;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        *whyNot = describe(db_, rc);
        // Reading broke off midway; a partly filled map must not pass for the full settings.
        values_.clear();
        return false;
    }
    if (skipped > 0)
        Log::warn("Stored settings: ignored {} entries of an unknown shape in {}", skipped, path_.string());
    return true;
}

// Changes the map first and the disk second, so the getters return the new value even when the
// disk refuses it. Apart from the two refusals below, false means "not stored on disk", not "not
// set".
bool Prefs::write(std::string_view key, const Value& value) {
    if (key.empty()) {
        Log::warn("Stored settings: refused a write with an empty key");
        return false;
    }
    if (const auto* f = std::get_if<float>(&value); f && std::isnan(*f)) {
        // SQLite keeps NaN as NULL, which would read back as another kind.
        Log::warn("Stored settings: refused NaN for key {}", key);
        return false;
    }
    auto it = values_.find(key);
    // An unchanged value needs no disk write, unless the key is in unsaved_, where the disk still
    // lags behind the map. The comparison includes the kind, so replacing int 1 by float 1.0 is
    // written.
    if (it != values_.end() && it->second == value && !unsaved_.contains(key)) return db_ != nullptr;
    if (it == values_.end())
        it = values_.emplace(std::string(key), value).first;
    else
        it->second = value;
    return persist(key);
}

// Brings the key's row in line with the map: a key that is present is inserted or updated, an
// absent one is deleted. That is why unsaved_ needs only keys; a retry stores whatever the map
// holds by then.
int Prefs::store(std::string_view key) {
    const auto it = values_.find(key);
    sqlite3_stmt* st = it == values_.end() ? remove_ : upsert_;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != values_.end()) {
        if (const auto* i = std::get_if<int>(&it->second)) {
            sqlite3_bind_int(st, 2, kindInt);
            sqlite3_bind_int(st, 3, *i);
        } else if (const auto* f = std::get_if<float>(&it->second)) {
            sqlite3_bind_int(st, 2, kindFloat);
            // Each float fits a double exactly, so the cast back in load() returns the same value.
            sqlite3_bind_double(st, 3, static_cast<double>(*f));
        } else {
            const auto& text = std::get<std::string>(it->second);
            sqlite3_bind_int(st, 2, kindString);
            sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(st);
    // The statement must be reset before its next use; clearing the bindings also frees the copied
    // texts.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        // Taken before the rollback, which would replace the connection's message.
        lastFailure_ = describe(db_, rc);
        // A failed commit is rolled back by SQLite; make sure no transaction is left open all the same.
        if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
    }
    return rc;
}

// Stores one key and, once that works, the waiting ones too. If "volume" failed earlier and "lang"
// now succeeds, "volume" follows with its current value. The result speaks for `key` alone: the
// retries stop at the first failure and the rest keep waiting.
bool Prefs::persist(std::string_view key) {
    if (!db_) return false;
    const int rc = store(key);
    if (rc != SQLITE_DONE) {
        if (!unsaved_.contains(key)) unsaved_.emplace(key);
        noteFailure();
        return false;
    }
    // The key's own mark goes first, or the loop below would store it twice.
    if (const auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
    // The disk takes writes again: hand it what earlier writes could not.
    while (!unsaved_.empty() && store(*unsaved_.begin()) == SQLITE_DONE)
        unsaved_.erase(unsaved_.begin());
    return true;
}

void Prefs::noteFailure() {
    if (failureLogged_) return;
    failureLogged_ = true;
    // Once per run: a full or read-only disk fails every write, and the game goes on from memory.
    Log::error("Stored settings: cannot write to {} ({}); changes are kept in memory only until writes work "
               "again",
               path_.string(), lastFailure_);
}

std::string Prefs::writeProblem() const {
    if (!db_) return "the stored settings have no usable file in this run";
    return lastFailure_;
}

int Prefs::getInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Kinds are not converted: a key set as float 2.0 gives getInt() the default. The other two
    // getters work alike.
    const auto* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Prefs::getFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

bool Prefs::setInt(std::string_view key, int value) {
    return write(key, Value(value));
}
bool Prefs::setFloat(std::string_view key, float value) {
    return write(key, Value(value));
}
bool Prefs::setString(std::string_view key, std::string_view value) {
    // Builds the text alternative straight from the view, which does not convert to std::string
    // implicitly.
    return write(key, Value(std::in_place_type<std::string>, value));
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<Prefs::Kind> Prefs::kindOf(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // The index is the position of the alternative in Value, so these cases must follow its order.
    switch (it->second.index()) {
    case 0:
        return Kind::Int;
    case 1:
        return Kind::Float;
    default:
        return Kind::String;
    }
}

bool Prefs::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    // A key missing from the map may still have a row on disk after a failed delete; unsaved_
    // tells, and the delete is tried again.
    if (it == values_.end() && !unsaved_.contains(key)) return db_ != nullptr;
    // Must precede persist(), since store() deletes the row only when the map lacks the key.
    if (it != values_.end()) values_.erase(it);
    return persist(key);
}

bool Prefs::deleteAll() {
    if (!db_) {
        values_.clear();
        return false;
    }
    // One statement empties the table, so it takes effect fully or not at all.
    const int rc = sqlite3_step(removeAll_);
    sqlite3_reset(removeAll_);
    if (rc != SQLITE_DONE) {
        lastFailure_ = describe(db_, rc);
        if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
        // The disk still holds these; each is removed there once writes work again.
        for (const auto& [key, value] : values_)
            unsaved_.insert(key);
        // Cleared only after its keys were copied to unsaved_. With the map empty, each retry
        // becomes a delete.
        values_.clear();
        noteFailure();
        return false;
    }
    values_.clear();
    // Table and map are both empty now, so no earlier failed write is left to repeat.
    unsaved_.clear();
    return true;
}

// Setters commit as they go, so no setting waits for this call; it copies the log into the main
// file. PASSIVE does what it can without waiting for other connections. A memory-only store has
// nothing to copy and reports success.
bool Prefs::save() {
    if (!db_) return true;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::warn("Stored settings: checkpoint failed: {}", describe(db_, rc));
        return false;
    }
    return true;
}

Prefs& Prefs::instance() {
    auto& current = slot();
    // Until a store is installed, settings last only as long as this object.
    if (!current) current = openInMemory();
    return *current;
}

std::unique_ptr<Prefs> Prefs::install(std::unique_ptr<Prefs> prefs) {
    // The caller now owns the old store, and references from instance() stay valid only while it
    // is kept. After installing null, the next instance() call starts an empty memory store.
    auto previous = std::move(slot());
    slot() = std::move(prefs);
    return previous;
}

} // namespace ludo::engine
