/*
 * Stores accounts, login tokens, one-time codes, KYC records, withdrawals and leaderboards through
 * a single SQLite connection. A typical method takes mutex_, prepares a Stmt, binds its values and
 * copies the rows into plain structs before the lock is released. Helpers with Locked in their
 * names expect the mutex to be held already and do not take it. Several methods that change
 * balances first roll the weekly leaderboard, so the old week's standings are saved before the new
 * amount counts. Unexpected SQL errors are thrown as runtime_error, while a missing row comes back
 * as nullopt, false or a default value.
 */
#include "server/Database.hpp"

#include <ctime>
#include <stdexcept>

#include <sqlite3.h>

#include "server/PasswordHasher.hpp"
#include "server/RequestHash.hpp"

namespace ludo::server {
namespace {

// One prepared statement; parameters bound by position, never spliced into the text.
class Stmt {
public:
    // When preparation fails, SQLite leaves stmt_ null, so throwing here leaks nothing even though
    // the destructor will not run.
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    // A copy would hold the same handle and finalize it a second time.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // SQLITE_TRANSIENT makes SQLite take its own copy, so temporaries may be bound. Positions
    // count from 1, whereas the column readers below count from 0. Returning *this lets a whole
    // statement be built, run and finalized in one expression.
    Stmt& bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Stmt& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
    Stmt& bind(int i, bool v) { return bind(i, static_cast<std::int64_t>(v ? 1 : 0)); }
    Stmt& bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    /// True while a row is available.
    bool step() {
        // Anything other than a row or the end throws, including a database still busy after the
        // timeout, so a loop over step() cannot mistake an error for the end of the rows.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(db_));
    }
    /// Runs a statement without rows; false on a constraint violation.
    bool run() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        // Extended result codes keep the basic code in their low byte: a unique violation is 2067,
        // and 2067 & 0xff is 19, SQLITE_CONSTRAINT. The mask therefore catches every kind of
        // constraint.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
        throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(db_));
    }
    // A NULL column reads as an empty string. The text is fetched before its byte count so that
    // the count belongs to the UTF-8 form, and using the count keeps embedded null characters.
    std::string text(int c) const {
        const auto* p = sqlite3_column_text(stmt_, c);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
                 : std::string();
    }
    std::int64_t integer(int c) const { return sqlite3_column_int64(stmt_, c); }
    double real(int c) const { return sqlite3_column_double(stmt_, c); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The order is a contract with readAccount, which reads these columns by index 0 to 19. Adding or
// moving one here means changing the indexes there as well.
constexpr const char* kAccountColumns =
    "id, userName, email, fullName, passwordHash, image, mobileNo, emailVerify, mobileNoVerify, bot, "
    "totalAmount, depositeAmount, referralAmount, cashAmount, socialId, socialType, deviceId, bonusDay, "
    "bonusDate, videoBonusAt";

// Needs a statement that selected kAccountColumns and whose last step() returned true. Flags are
// stored as integers, and any nonzero value reads as true.
Account readAccount(const Stmt& s) {
    Account a;
    a.id = s.integer(0);
    a.userName = s.text(1);
    a.email = s.text(2);
    a.fullName = s.text(3);
    a.passwordHash = s.text(4);
    a.image = s.text(5);
    a.mobileNo = s.text(6);
    a.emailVerify = s.integer(7) != 0;
    a.mobileNoVerify = s.integer(8) != 0;
    a.bot = s.integer(9) != 0;
    a.totalAmount = s.real(10);
    a.depositeAmount = s.real(11);
    a.referralAmount = s.real(12);
    a.cashAmount = s.real(13);
    a.socialId = s.text(14);
    a.socialType = s.text(15);
    a.deviceId = s.text(16);
    a.bonusDay = static_cast<int>(s.integer(17));
    a.bonusDate = s.text(18);
    a.videoBonusAt = s.integer(19);
    return a;
}

} // namespace

Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message lives in it.
        // It is copied before the close, which accepts a null handle too.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + msg);
    }
    // Statements wait up to five seconds for a lock held by another connection before they fail.
    // It is set first so that the schema statements below benefit as well.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // SQLite applies this per connection, so it has to be set at each opening. Without it the
    // REFERENCES clause of tokens, with its cascading delete, would not be enforced.
    exec("PRAGMA foreign_keys=ON");
    // NOCASE on userName applies to the unique rule and to comparisons alike: "Ann" and "ann"
    // cannot both exist, and either spelling finds the account. It folds ASCII letters only.
    exec("CREATE TABLE IF NOT EXISTS accounts ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " userName TEXT NOT NULL UNIQUE COLLATE NOCASE,"
         " email TEXT NOT NULL DEFAULT '', fullName TEXT NOT NULL DEFAULT '',"
         " passwordHash TEXT NOT NULL DEFAULT '', image TEXT NOT NULL DEFAULT '',"
         " mobileNo TEXT NOT NULL DEFAULT '', emailVerify INTEGER NOT NULL DEFAULT 0,"
         " mobileNoVerify INTEGER NOT NULL DEFAULT 0, bot INTEGER NOT NULL DEFAULT 0,"
         " totalAmount REAL NOT NULL DEFAULT 0, depositeAmount REAL NOT NULL DEFAULT 0,"
         " referralAmount REAL NOT NULL DEFAULT 0, cashAmount REAL NOT NULL DEFAULT 0,"
         " socialId TEXT NOT NULL DEFAULT '', socialType TEXT NOT NULL DEFAULT '',"
         " deviceId TEXT NOT NULL DEFAULT '', bonusDay INTEGER NOT NULL DEFAULT 0,"
         " bonusDate TEXT NOT NULL DEFAULT '', videoBonusAt INTEGER NOT NULL DEFAULT 0,"
         " createdAt TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
    exec("CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY,"
         " userId INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
         " createdAt TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
    exec("CREATE INDEX IF NOT EXISTS tokens_user ON tokens(userId)");
    exec("CREATE TABLE IF NOT EXISTS support_chat (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " userId INTEGER NOT NULL, message TEXT NOT NULL, support INTEGER NOT NULL,"
         " createdAt TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%S', 'now')))");
    exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS last_leaders (rank INTEGER PRIMARY KEY, userId INTEGER NOT NULL,"
         " fullName TEXT NOT NULL, image TEXT NOT NULL, amount REAL NOT NULL)");
    // The key of user and kind allows one outstanding code per kind, so an email code and a mobile
    // code could coexist but two of the same kind could not.
    exec("CREATE TABLE IF NOT EXISTS otp (userId INTEGER NOT NULL, kind TEXT NOT NULL, code TEXT NOT NULL,"
         " otp TEXT NOT NULL, target TEXT NOT NULL, createdAt INTEGER NOT NULL DEFAULT (unixepoch()),"
         " PRIMARY KEY (userId, kind))");
    exec("CREATE TABLE IF NOT EXISTS kyc (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER NOT NULL,"
         " kind TEXT NOT NULL, fields TEXT NOT NULL, status TEXT NOT NULL DEFAULT '0',"
         " createdAt TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%S', 'now')))");
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so columns its definition
    // lacks are added separately. Rows already present take the default, which SQLite demands for
    // a NOT NULL column added this way.
    addColumnIfMissing("kyc", "remark", "TEXT NOT NULL DEFAULT ''");
    addColumnIfMissing("otp", "tries", "INTEGER NOT NULL DEFAULT 0");
    exec("CREATE TABLE IF NOT EXISTS otp_failures (userId INTEGER NOT NULL, at INTEGER NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS withdrawals (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " userId INTEGER NOT NULL, amount REAL NOT NULL, status TEXT NOT NULL DEFAULT 'Pending',"
         " createdAt TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%S', 'now')))");
    // Databases made before requests carried a remark gain the column; a second time it is there.
    sqlite3_exec(db_, "ALTER TABLE withdrawals ADD COLUMN remark TEXT NOT NULL DEFAULT ''", nullptr, nullptr,
                 nullptr);
    exec("CREATE TABLE IF NOT EXISTS push_tokens (userName TEXT PRIMARY KEY, token TEXT NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS password_resets (userId INTEGER PRIMARY KEY, digest TEXT NOT NULL,"
         " expiresAt INTEGER NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS idp_codes (code TEXT PRIMARY KEY, provider TEXT NOT NULL,"
         " subject TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, picture TEXT NOT NULL,"
         " clientId TEXT NOT NULL, redirectUri TEXT NOT NULL, challenge TEXT NOT NULL,"
         " expiresAt INTEGER NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS idp_tokens (token TEXT PRIMARY KEY, provider TEXT NOT NULL,"
         " subject TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, picture TEXT NOT NULL,"
         " expiresAt INTEGER NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS installs (id INTEGER PRIMARY KEY AUTOINCREMENT, deviceId TEXT NOT NULL,"
         " fields TEXT NOT NULL, createdAt TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
}

Database::~Database() {
    sqlite3_close(db_);
}

// Looks the column up in the table's schema and alters the table only when it is absent, so it can
// run at every start. ALTER TABLE takes no bound names, so the arguments go into the SQL text and
// must be fixed strings from the code.
void Database::addColumnIfMissing(const char* table, const char* column, const char* declaration) {
    const std::string sql = std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?";
    Stmt q(db_, sql.c_str());
    // The explicit std::string matters: a bare const char* converts to bool more readily than to
    // std::string, so it would pick the bool overload and bind 1 instead of the name.
    q.bind(1, std::string(column));
    if (q.step()) return;
    exec((std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration).c_str());
}

void Database::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and then released with sqlite3_free
        // before the throw.
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("SQL failed: " + msg);
    }
}

// Returns nullopt when a constraint refuses the row, such as a userName already taken. Fields not
// in the INSERT, such as the verification flags and bonus data, start at the table's defaults
// whatever the argument holds. The account is then read back, so the result carries its new id and
// those defaults.
std::optional<Account> Database::createAccount(const Account& a) {
    std::lock_guard lock(mutex_);
    // Rolling first keeps the new account's starting amount out of the standings of a week that
    // has already ended.
    rollNowLocked();
    Stmt s(db_, "INSERT INTO accounts (userName, email, fullName, passwordHash, image, mobileNo, bot,"
                " totalAmount, socialId, socialType, deviceId) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, a.userName).bind(2, a.email).bind(3, a.fullName).bind(4, a.passwordHash).bind(5, a.image);
    s.bind(6, a.mobileNo).bind(7, a.bot).bind(8, a.totalAmount).bind(9, a.socialId).bind(10, a.socialType);
    s.bind(11, a.deviceId);
    if (!s.run()) return std::nullopt;
    // The last row id belongs to the connection, not to this statement, so it is only right while
    // the mutex keeps other inserts out.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    Stmt q(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?").c_str());
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return readAccount(q);
}

// The condition becomes part of the SQL text and must come from the code; only a and b are bound
// as data. An empty b is not bound at all, so a condition with two placeholders would compare
// against NULL and match nothing.
std::optional<Account> Database::accountWhere(const char* where, const std::string& a, const std::string& b) {
    std::lock_guard lock(mutex_);
    Stmt s(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where).c_str());
    s.bind(1, a);
    if (!b.empty()) s.bind(2, b);
    if (!s.step()) return std::nullopt;
    return readAccount(s);
}

std::optional<Account> Database::accountById(std::int64_t id) {
    // accountWhere binds text only, so the id travels as a decimal string and is cast back to an
    // integer in SQL.
    return accountWhere("id = CAST(? AS INTEGER)", std::to_string(id));
}

std::optional<Account> Database::accountByUserName(const std::string& userName) {
    return accountWhere("userName = ?", userName);
}

std::optional<Account> Database::accountBySocial(const std::string& socialType, const std::string& socialId) {
    // An empty socialId is what an account without a social login has by default, so it identifies
    // nobody.
    if (socialId.empty()) return std::nullopt;
    return accountWhere("socialType = ? AND socialId = ?", socialType, socialId);
}

std::optional<Account> Database::accountByToken(const std::string& token) {
    if (token.empty()) return std::nullopt;
    // For an unknown token the subquery yields NULL, and a comparison with NULL matches no
    // account.
    return accountWhere("id = (SELECT userId FROM tokens WHERE token = ?)", token);
}

std::string Database::issueToken(std::int64_t userId) {
    // The token is generated before the lock is taken, so other threads are not held up by it.
    // Earlier tokens of the user stay valid, because this only adds a row.
    const std::string token = PasswordHasher::randomHex(32);
    std::lock_guard lock(mutex_);
    Stmt s(db_, "INSERT INTO tokens (token, userId) VALUES (?, ?)");
    s.bind(1, token).bind(2, userId).run();
    return token;
}

// Reuses the user's newest token, taken by highest rowid, and issues one only when there is none.
// Calling it repeatedly therefore does not end sessions that share the token.
std::string Database::currentToken(std::int64_t userId) {
    {
        // The inner block ends the lock before issueToken takes the same mutex. Without it the
        // thread would lock a mutex it already holds.
        std::lock_guard lock(mutex_);
        Stmt s(db_, "SELECT token FROM tokens WHERE userId = ? ORDER BY rowid DESC LIMIT 1");
        s.bind(1, userId);
        if (s.step()) return s.text(0);
    }
    return issueToken(userId);
}

// Ends all of the user's sessions at once, since accountByToken no longer finds any of them. The
// next currentToken call issues a fresh token.
void Database::revokeTokens(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "DELETE FROM tokens WHERE userId = ?").bind(1, userId).run();
}

void Database::setPasswordHash(std::int64_t userId, const std::string& hash) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET passwordHash = ? WHERE id = ?").bind(1, hash).bind(2, userId).run();
    // A reset code still outstanding is dropped with the old password, so it cannot be used to
    // change the new one.
    Stmt(db_, "DELETE FROM password_resets WHERE userId = ?").bind(1, userId).run();
}

// userId is the primary key, so a newer reset replaces the earlier one and only the latest digest
// can match.
void Database::storePasswordReset(std::int64_t userId, const std::string& codeDigest,
                                  std::int64_t expiresAt) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "INSERT OR REPLACE INTO password_resets (userId, digest, expiresAt) VALUES (?, ?, ?)")
        .bind(1, userId)
        .bind(2, codeDigest)
        .bind(3, expiresAt)
        .run();
}

// An expired reset reads as absent, though its row stays until it is replaced or cleared. Reading
// does not use it up; setPasswordHash or clearPasswordReset removes it.
std::optional<std::string> Database::passwordReset(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    Stmt q(db_, "SELECT digest FROM password_resets WHERE userId = ? AND expiresAt > unixepoch()");
    q.bind(1, userId);
    if (!q.step()) return std::nullopt;
    return q.text(0);
}

void Database::clearPasswordReset(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "DELETE FROM password_resets WHERE userId = ?").bind(1, userId).run();
}

void Database::storeProviderCode(const std::string& code, const ProviderCode& c) {
    std::lock_guard lock(mutex_);
    // Codes that were never redeemed are swept out on each store, so no separate cleanup is needed
    // to keep the table small.
    Stmt(db_, "DELETE FROM idp_codes WHERE expiresAt <= unixepoch()").run();
    Stmt(db_, "INSERT INTO idp_codes (code, provider, subject, name, email, picture, clientId, redirectUri,"
              " challenge, expiresAt) VALUES (?,?,?,?,?,?,?,?,?,?)")
        .bind(1, code)
        .bind(2, c.identity.provider)
        .bind(3, c.identity.subject)
        .bind(4, c.identity.name)
        .bind(5, c.identity.email)
        .bind(6, c.identity.picture)
        .bind(7, c.clientId)
        .bind(8, c.redirectUri)
        .bind(9, c.codeChallenge)
        .bind(10, c.expiresAt)
        .run();
}

// Redeems a code at most once: it is read and deleted under one lock, so two threads presenting
// the same code cannot both get it.
std::optional<ProviderCode> Database::takeProviderCode(const std::string& code) {
    std::lock_guard lock(mutex_);
    Stmt q(db_, "SELECT provider, subject, name, email, picture, clientId, redirectUri, challenge, expiresAt"
                " FROM idp_codes WHERE code = ?");
    q.bind(1, code);
    if (!q.step()) return std::nullopt;
    ProviderCode c;
    // The braces fill the identity by position, so the SELECT must keep the order provider,
    // subject, name, email, picture.
    c.identity = {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
    c.clientId = q.text(5);
    c.redirectUri = q.text(6);
    c.codeChallenge = q.text(7);
    c.expiresAt = q.integer(8);
    Stmt(db_, "DELETE FROM idp_codes WHERE code = ?").bind(1, code).run();
    // Expiry is tested after the delete, so a late code is removed as well as refused. A code
    // whose expiresAt equals the current second counts as expired, as in the sweep of
    // storeProviderCode.
    if (c.expiresAt <= static_cast<std::int64_t>(std::time(nullptr))) return std::nullopt;
    return c;
}

void Database::storeProviderToken(const std::string& token, const ProviderIdentity& who,
                                  std::int64_t expiresAt) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "DELETE FROM idp_tokens WHERE expiresAt <= unixepoch()").run();
    Stmt(db_, "INSERT INTO idp_tokens (token, provider, subject, name, email, picture, expiresAt)"
              " VALUES (?,?,?,?,?,?,?)")
        .bind(1, token)
        .bind(2, who.provider)
        .bind(3, who.subject)
        .bind(4, who.name)
        .bind(5, who.email)
        .bind(6, who.picture)
        .bind(7, expiresAt)
        .run();
}

// Unlike a provider code, a token is not used up by reading and keeps answering until expiresAt.
// The query checks expiry itself, because expired rows remain until the next storeProviderToken
// call.
std::optional<ProviderIdentity> Database::providerToken(const std::string& token) {
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    Stmt q(db_, "SELECT provider, subject, name, email, picture FROM idp_tokens"
                " WHERE token = ? AND expiresAt > unixepoch()");
    q.bind(1, token);
    if (!q.step()) return std::nullopt;
    return ProviderIdentity{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
}

// Overwrites both fields, so a caller changing only one must pass the other's present value.
// setImage changes the picture alone.
void Database::setProfile(std::int64_t userId, const std::string& fullName, const std::string& image) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET fullName = ?, image = ? WHERE id = ?")
        .bind(1, fullName)
        .bind(2, image)
        .bind(3, userId)
        .run();
}

void Database::setImage(std::int64_t userId, const std::string& image) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET image = ? WHERE id = ?").bind(1, image).bind(2, userId).run();
}

// Address and flag change in one statement, so no reader can see the new address paired with the
// old flag.
void Database::setEmailVerified(std::int64_t userId, const std::string& email) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET email = ?, emailVerify = 1 WHERE id = ?")
        .bind(1, email)
        .bind(2, userId)
        .run();
}

void Database::setMobileVerified(std::int64_t userId, const std::string& mobileNo) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET mobileNo = ?, mobileNoVerify = 1 WHERE id = ?")
        .bind(1, mobileNo)
        .bind(2, userId)
        .run();
}

// The amount may be negative. The limit sits in the WHERE clause, so test and change are one step:
// with a total of 50, adding -50 leaves 0, while adding -80 would give -30, matches no row and
// returns false. An unknown user also gives false.
bool Database::addBalance(std::int64_t userId, double amount) {
    std::lock_guard lock(mutex_);
    rollNowLocked();
    Stmt s(db_, "UPDATE accounts SET totalAmount = totalAmount + ? WHERE id = ? AND totalAmount + ? >= 0");
    s.bind(1, amount).bind(2, userId).bind(3, amount).run();
    return sqlite3_changes(db_) == 1;
}

// Notes only which bonus day was reached and when; the amount itself has to be credited
// separately.
void Database::setDailyBonus(std::int64_t userId, int day, const std::string& date) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET bonusDay = ?, bonusDate = ? WHERE id = ?")
        .bind(1, day)
        .bind(2, date)
        .bind(3, userId)
        .run();
}

void Database::setVideoBonusAt(std::int64_t userId, std::int64_t epochSeconds) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE accounts SET videoBonusAt = ? WHERE id = ?")
        .bind(1, epochSeconds)
        .bind(2, userId)
        .run();
}

SupportMessage Database::addSupportMessage(std::int64_t userId, const std::string& message, bool support) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "INSERT INTO support_chat (userId, message, support) VALUES (?, ?, ?)")
        .bind(1, userId)
        .bind(2, message)
        .bind(3, support)
        .run();
    // The row is read back because the database assigns its id and its UTC creation time, which
    // the caller receives with the message.
    Stmt q(db_, "SELECT id, userId, message, support, createdAt FROM support_chat WHERE id = ?");
    q.bind(1, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)));
    SupportMessage m;
    if (q.step()) m = {q.integer(0), q.integer(1), q.text(2), q.integer(3) != 0, q.text(4)};
    return m;
}

// The inner query picks the newest messages and the outer one puts them back in order of writing.
// With ids 1 to 5 and a limit of 3, the result is 3, 4, 5.
std::vector<SupportMessage> Database::supportHistory(std::int64_t userId, int limit) {
    std::lock_guard lock(mutex_);
    Stmt q(db_, "SELECT id, userId, message, support, createdAt FROM (SELECT * FROM support_chat"
                " WHERE userId = ? ORDER BY id DESC LIMIT ?) ORDER BY id");
    q.bind(1, userId).bind(2, limit);
    std::vector<SupportMessage> out;
    while (q.step())
        out.push_back({q.integer(0), q.integer(1), q.text(2), q.integer(3) != 0, q.text(4)});
    return out;
}

// REPLACE removes the old row first, so createdAt and tries return to their defaults and the new
// code gets its full lifetime and number of tries. The failures counted in otp_failures are
// untouched, so asking for a new code does not lift the hourly limit.
void Database::storeOtp(std::int64_t userId, const std::string& kind, const std::string& code,
                        const std::string& otp, const std::string& target) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "INSERT OR REPLACE INTO otp (userId, kind, code, otp, target) VALUES (?, ?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, kind)
        .bind(3, code)
        .bind(4, otp)
        .bind(5, target)
        .run();
}

// Two limits apply: each code allows a few tries, and each user a number of failures per hour
// across all kinds of code. A right answer consumes the code and returns the target stored with
// it.
Database::OtpResult Database::checkOtp(std::int64_t userId, const std::string& kind, const std::string& code,
                                       const std::string& otp) {
    std::lock_guard lock(mutex_);
    // Dropping failures an hour old or more makes the count below a sliding window, and keeps the
    // table from growing.
    Stmt(db_, "DELETE FROM otp_failures WHERE at <= unixepoch() - 3600").run();
    Stmt failures(db_, "SELECT COUNT(*) FROM otp_failures WHERE userId = ?");
    failures.bind(1, userId);
    // This comes before the code is looked at, so a locked user is refused even with the right
    // one, and the refusal adds no further failure.
    if (failures.step() && failures.integer(0) >= kOtpFailuresPerHour) return {OtpCheck::Locked, {}};
    // Codes are good for ten minutes and a few tries.
    Stmt q(db_, "SELECT otp, target FROM otp WHERE userId = ? AND kind = ? AND code = ?"
                " AND createdAt > unixepoch() - 600 AND tries < ?");
    q.bind(1, userId).bind(2, kind).bind(3, code).bind(4, static_cast<std::int64_t>(kOtpTriesPerCode));
    const bool known = q.step();
    if (known && RequestHash::same(q.text(0), otp)) {
        // The target is copied out before its row is deleted.
        std::string target = q.text(1);
        Stmt(db_, "DELETE FROM otp WHERE userId = ? AND kind = ?").bind(1, userId).bind(2, kind).run();
        return {OtpCheck::Right, std::move(target)};
    }
    // An unknown, expired or exhausted code counts as a failure too, so guessing at codes that do
    // not exist also leads to the lock.
    Stmt(db_, "INSERT INTO otp_failures (userId, at) VALUES (?, unixepoch())").bind(1, userId).run();
    // Only a row that matched is charged a try. Once tries reaches kOtpTriesPerCode the query
    // above stops finding it, and even the right otp is answered with Wrong.
    if (known)
        Stmt(db_, "UPDATE otp SET tries = tries + 1 WHERE userId = ? AND kind = ?")
            .bind(1, userId)
            .bind(2, kind)
            .run();
    return {OtpCheck::Wrong, {}};
}

// With an id, that record is edited, provided it belongs to this user and kind. Without one, the
// newest record of the kind is edited, or a first one created. An insert happens only when none
// exists, so repeated saves update one record instead of piling up.
Database::KycSave Database::saveKyc(std::int64_t userId, const std::string& kind,
                                    std::optional<std::int64_t> id, const std::string& fieldsJson) {
    std::lock_guard lock(mutex_);
    Stmt find(db_, id ? "SELECT id, status FROM kyc WHERE id = ? AND userId = ? AND kind = ?"
                      : "SELECT id, status FROM kyc WHERE userId = ? AND kind = ? ORDER BY id DESC LIMIT 1");
    if (id)
        find.bind(1, *id).bind(2, userId).bind(3, kind);
    else
        find.bind(1, userId).bind(2, kind);
    if (!find.step()) {
        // An id that finds nothing is reported and not turned into a new record. Another user's id
        // gets the same answer as one that does not exist.
        if (id) return KycSave::NotFound;
        Stmt(db_, "INSERT INTO kyc (userId, kind, fields) VALUES (?, ?, ?)")
            .bind(1, userId)
            .bind(2, kind)
            .bind(3, fieldsJson)
            .run();
        return KycSave::Saved;
    }
    const std::int64_t existing = find.integer(0);
    // Status "2" closes the record to further edits, and nothing is written.
    if (find.text(1) == "2") return KycSave::Approved;
    // An edited record goes back to the state of a new one: status '0', no remark and a fresh
    // time, so an earlier decision does not carry over to changed fields.
    Stmt(db_, "UPDATE kyc SET fields = ?, status = '0', remark = '',"
              " createdAt = strftime('%Y-%m-%dT%H:%M:%S', 'now') WHERE id = ?")
        .bind(1, fieldsJson)
        .bind(2, existing)
        .run();
    return KycSave::Saved;
}

std::vector<KycRecord> Database::kyc(std::int64_t userId, const std::string& kind) {
    std::lock_guard lock(mutex_);
    Stmt q(db_,
           "SELECT id, kind, fields, status, createdAt, userId, remark FROM kyc WHERE userId = ? AND kind = ?"
           " ORDER BY id DESC");
    q.bind(1, userId).bind(2, kind);
    std::vector<KycRecord> out;
    // Each row fills a KycRecord by position, so this column order and the one in kycRecord must
    // both follow the struct.
    while (q.step())
        out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4), q.integer(5), q.text(6)});
    return out;
}

std::optional<KycRecord> Database::kycRecord(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Stmt q(db_, "SELECT id, kind, fields, status, createdAt, userId, remark FROM kyc WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return KycRecord{q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4), q.integer(5), q.text(6)};
}

// The status is stored as given, and "2" is the value that makes saveKyc refuse later edits.
// SQLite counts matched rows even when their values stay the same, so repeating a review still
// returns true; false means there is no such id.
bool Database::reviewKyc(std::int64_t id, const std::string& status, const std::string& remark) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "UPDATE kyc SET status = ?, remark = ? WHERE id = ?")
        .bind(1, status)
        .bind(2, remark)
        .bind(3, id)
        .run();
    return sqlite3_changes(db_) == 1;
}

// The money leaves the balance when the withdrawal is requested, not when it is approved. With a
// total of 100, a request for 30 leaves 70, and cancelling or rejecting it later gives the 30
// back. Returns nullopt when the user is unknown or the balance too small.
std::optional<Withdrawal> Database::addWithdrawal(std::int64_t userId, double amount) {
    std::lock_guard lock(mutex_);
    // This has to come before BEGIN: rolling may open a transaction of its own, and SQLite does
    // not nest them.
    rollNowLocked();
    exec("BEGIN IMMEDIATE");
    Stmt debit(db_, "UPDATE accounts SET totalAmount = totalAmount - ? WHERE id = ? AND totalAmount >= ?");
    debit.bind(1, amount).bind(2, userId).bind(3, amount).run();
    // The count refers to the latest change on the connection, so it is read right after the
    // debit. Debit and record share a transaction, so neither is kept without the other.
    if (sqlite3_changes(db_) != 1) {
        exec("ROLLBACK");
        return std::nullopt;
    }
    Stmt(db_, "INSERT INTO withdrawals (userId, amount) VALUES (?, ?)").bind(1, userId).bind(2, amount).run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    exec("COMMIT");
    Stmt q(db_, "SELECT id, amount, status, createdAt, remark FROM withdrawals WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return Withdrawal{q.integer(0), q.real(1), q.text(2), q.text(3), q.text(4)};
}

std::vector<Withdrawal> Database::withdrawals(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    Stmt q(db_,
           "SELECT id, amount, status, createdAt, remark FROM withdrawals WHERE userId = ? ORDER BY id DESC");
    q.bind(1, userId);
    std::vector<Withdrawal> out;
    while (q.step())
        out.push_back({q.integer(0), q.real(1), q.text(2), q.text(3), q.text(4)});
    return out;
}

// Only the owner can cancel, and only while the status is 'Pending'; once setWithdrawalStatus has
// moved it to "ListCreated" it is too late.
bool Database::cancelWithdrawal(std::int64_t userId, std::int64_t id) {
    std::lock_guard lock(mutex_);
    rollNowLocked();
    exec("BEGIN IMMEDIATE");
    Stmt q(db_, "SELECT amount FROM withdrawals WHERE id = ? AND userId = ? AND status = 'Pending'");
    q.bind(1, id).bind(2, userId);
    if (!q.step()) {
        exec("ROLLBACK");
        return false;
    }
    const double amount = q.real(0);
    // The new status no longer matches the query above, so a second call finds nothing and the
    // amount is returned only once.
    Stmt(db_, "UPDATE withdrawals SET status = 'Cancelled' WHERE id = ?").bind(1, id).run();
    Stmt(db_, "UPDATE accounts SET totalAmount = totalAmount + ? WHERE id = ?")
        .bind(1, amount)
        .bind(2, userId)
        .run();
    exec("COMMIT");
    return true;
}

// Moves a withdrawal from 'Pending' or 'ListCreated' to one of the three accepted statuses.
// Approved, Rejected and Cancelled are final, because the query finds no row in those states.
// Returns false for an unaccepted status, an unknown id or a finished withdrawal.
bool Database::setWithdrawalStatus(std::int64_t id, const std::string& status, const std::string& remark) {
    if (status != "ListCreated" && status != "Approved" && status != "Rejected") return false;
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    Stmt q(db_,
           "SELECT userId, amount FROM withdrawals WHERE id = ? AND status IN ('Pending', 'ListCreated')");
    q.bind(1, id);
    if (!q.step()) {
        exec("ROLLBACK");
        return false;
    }
    const std::int64_t userId = q.integer(0);
    const double amount = q.real(1);
    Stmt(db_, "UPDATE withdrawals SET status = ?, remark = ? WHERE id = ?")
        .bind(1, status)
        .bind(2, remark)
        .bind(3, id)
        .run();
    // Only a rejection moves money, as addWithdrawal already took the amount. Status and refund
    // commit together.
    if (status == "Rejected")
        Stmt(db_, "UPDATE accounts SET totalAmount = totalAmount + ? WHERE id = ?")
            .bind(1, amount)
            .bind(2, userId)
            .run();
    exec("COMMIT");
    return true;
}

std::optional<std::int64_t> Database::withdrawalOwner(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Stmt q(db_, "SELECT userId FROM withdrawals WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return q.integer(0);
}

bool Database::addDeposit(std::int64_t userId, double amount) {
    // Written as a negation so that NaN is refused along with zero and negative amounts, since
    // every comparison with NaN is false.
    if (!(amount > 0)) return false;
    std::lock_guard lock(mutex_);
    Stmt s(db_, "UPDATE accounts SET totalAmount = totalAmount + ?, depositeAmount = depositeAmount + ?"
                " WHERE id = ?");
    s.bind(1, amount).bind(2, amount).bind(3, userId).run();
    return sqlite3_changes(db_) == 1;
}

// Each userName keeps a single token, and a later one replaces it.
void Database::setPushToken(const std::string& userName, const std::string& token) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "INSERT OR REPLACE INTO push_tokens (userName, token) VALUES (?, ?)")
        .bind(1, userName)
        .bind(2, token)
        .run();
}

std::optional<std::string> Database::pushToken(const std::string& userName) {
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT token FROM push_tokens WHERE userName = ?");
    s.bind(1, userName);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// Adds a row at each call, so repeated reports from one device are all kept.
void Database::recordInstall(const std::string& deviceId, const std::string& fieldsJson) {
    std::lock_guard lock(mutex_);
    Stmt(db_, "INSERT INTO installs (deviceId, fields) VALUES (?, ?)")
        .bind(1, deviceId)
        .bind(2, fieldsJson)
        .run();
}

std::vector<Account> Database::leaders(int limit) {
    std::lock_guard lock(mutex_);
    return leadersLocked(limit);
}

// For callers that already hold the mutex, such as rollLocked. Bots are left out, and equal totals
// are ordered by lower id, so the ranking is the same each time.
std::vector<Account> Database::leadersLocked(int limit) {
    Stmt q(db_, (std::string("SELECT ") + kAccountColumns +
                 " FROM accounts WHERE bot = 0 ORDER BY totalAmount DESC, id LIMIT ?")
                    .c_str());
    q.bind(1, limit);
    std::vector<Account> out;
    while (q.step())
        out.push_back(readAccount(q));
    return out;
}

std::string Database::periodOf(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    // %G is the year the ISO week belongs to, which can differ from the calendar year: a Monday 30
    // December lies in W01 of the next year. Pairing %V with %Y would label it with the wrong
    // year. The time is taken in UTC, so the week turns at the same moment whatever the server's
    // time zone.
    std::strftime(buf, sizeof buf, "%G-W%V", &tm);
    return buf;
}

// Lets the week be closed without any balance change to trigger it.
void Database::rollLeaderboard() {
    std::lock_guard lock(mutex_);
    rollNowLocked();
}

void Database::rollNowLocked() {
    rollLocked(currentPeriod());
}

// Compares the stored period with the given one and, when they differ, saves the current top rows
// as last week's board. Call it with the mutex held and no transaction open, and before any
// balance change that belongs to the new week.
void Database::rollLocked(const std::string& period) {
    std::string noted;
    {
        Stmt q(db_, "SELECT value FROM meta WHERE key = 'leaderboardPeriod'");
        if (q.step()) noted = q.text(0);
    }
    // Later calls in the same week end here after one lookup, which is why the balance methods can
    // afford to roll each time.
    if (noted == period) return;
    exec("BEGIN IMMEDIATE");
    // On a new database no period is noted yet, so there is no finished week to save and only the
    // marker below is written.
    if (!noted.empty()) {
        // The old board must go first, since rank is the primary key and the new rows start again
        // at 1.
        exec("DELETE FROM last_leaders");
        int rank = 1;
        for (const Account& a : leadersLocked(kLeaderboardRows))
            Stmt(db_, "INSERT INTO last_leaders (rank, userId, fullName, image, amount) VALUES (?,?,?,?,?)")
                .bind(1, rank++)
                .bind(2, a.id)
                .bind(3, a.fullName)
                .bind(4, a.image)
                .bind(5, a.totalAmount)
                .run();
        // Standings change only here, so after a silent stretch they are still the ones the week just
        // before this one ended with.
        constexpr std::time_t kWeek = 7 * 24 * 3600;
        // The label comes from the clock, not from the noted period: with W10 noted and the roll
        // happening in W13, the board is labelled W12.
        Stmt(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('lastLeaderboardPeriod', ?)")
            .bind(1, periodOf(clock_() - kWeek))
            .run();
    }
    // The marker is written in the same transaction as the board. If it were stored apart, a
    // failure in between could save the board twice or lose it.
    Stmt(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('leaderboardPeriod', ?)")
        .bind(1, period)
        .run();
    exec("COMMIT");
}

// Reads what the latest roll saved and does not roll by itself, so rollLeaderboard has to run
// first if a week may have ended. Before the first board is saved, both the period and the rows
// are empty.
Database::LastBoard Database::lastLeaders() {
    std::lock_guard lock(mutex_);
    LastBoard board;
    {
        Stmt q(db_, "SELECT value FROM meta WHERE key = 'lastLeaderboardPeriod'");
        if (q.step()) board.period = q.text(0);
    }
    Stmt q(db_, "SELECT userId, fullName, image, amount FROM last_leaders ORDER BY rank");
    while (q.step()) {
        // Only these four fields are filled, with values as they stood at the roll; the rest keep
        // their defaults. The rank is not returned but follows from the position in rows.
        Account a;
        a.id = q.integer(0);
        a.fullName = q.text(1);
        a.image = q.text(2);
        a.totalAmount = q.real(3);
        board.rows.push_back(std::move(a));
    }
    return board;
}

} // namespace ludo::server
