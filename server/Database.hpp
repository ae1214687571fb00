// Database: accounts, access tokens, balances, bonuses, support chat, one-time codes, KYC records and
// withdrawals in SQLite. Every statement binds its parameters; one connection guarded by a mutex, so
// the game server's thread and the HTTP API's threads may share it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ludo::server {

struct Account {
    std::int64_t id = 0;
    std::string userName;
    std::string email;
    std::string fullName;
    std::string passwordHash;
    std::string image;
    std::string mobileNo;
    bool emailVerify = false;
    bool mobileNoVerify = false;
    bool bot = false;
    double totalAmount = 0;
    double depositeAmount = 0;
    double referralAmount = 0;
    double cashAmount = 0;
    std::string socialId;
    std::string socialType; ///< "" for a password account, else "GOOGLE" / "FACEBOOK"
    std::string deviceId;
    int bonusDay = 0;              ///< last day of the daily ladder claimed
    std::string bonusDate;         ///< UTC date (YYYY-MM-DD) of that claim
    std::int64_t videoBonusAt = 0; ///< epoch seconds of the last rewarded-video credit
};

/// A person as the development identity provider knows them.
struct ProviderIdentity {
    std::string provider; ///< "google" or "facebook"
    std::string subject;  ///< the provider's stable id of the person
    std::string name;
    std::string email;
    std::string picture;
};

/// An authorization code of the development identity provider, waiting to be exchanged.
struct ProviderCode {
    ProviderIdentity identity;
    std::string clientId;
    std::string redirectUri;
    std::string codeChallenge;  ///< base64url(SHA-256(verifier)), unpadded
    std::int64_t expiresAt = 0; ///< epoch seconds
};

struct SupportMessage {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string message;
    bool support = false; ///< written by support staff
    std::string createdAt;
};

struct KycRecord {
    std::int64_t id = 0;
    std::string kind;   ///< "id" or "bank"
    std::string fields; ///< JSON object of the submitted fields
    std::string status; ///< review state: "0" pending, "1" declined, "2" approved
    std::string createdAt;
    std::int64_t userId = 0;
    std::string remark; ///< the reviewer's note
};

struct Withdrawal {
    std::int64_t id = 0;
    double amount = 0;
    std::string status;    ///< "Pending", "Cancelled", "ListCreated" (processing), "Approved", "Rejected"
    std::string createdAt; ///< UTC, "YYYY-MM-DDTHH:MM:SS"
    std::string remark;
};

class Database {
public:
    /// Opens (creating when needed) the database at `path`; throws std::runtime_error on failure.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Adds an account; no value when the user name is taken.
    std::optional<Account> createAccount(const Account& account);
    std::optional<Account> accountById(std::int64_t id);
    std::optional<Account> accountByUserName(const std::string& userName);
    std::optional<Account> accountBySocial(const std::string& socialType, const std::string& socialId);
    std::optional<Account> accountByToken(const std::string& token);

    /// A new random access token for the account.
    std::string issueToken(std::int64_t userId);
    /// The newest token of the account, issuing one when it has none.
    std::string currentToken(std::int64_t userId);
    void revokeTokens(std::int64_t userId);

    /// Also drops a pending reset code: a changed password ends the reset.
    void setPasswordHash(std::int64_t userId, const std::string& hash);
    void setProfile(std::int64_t userId, const std::string& fullName, const std::string& image);
    void setImage(std::int64_t userId, const std::string& image);
    void setEmailVerified(std::int64_t userId, const std::string& email);
    void setMobileVerified(std::int64_t userId, const std::string& mobileNo);
    /// Adds `amount` (may be negative) to the balance; false when that would make it negative.
    bool addBalance(std::int64_t userId, double amount);
    void setDailyBonus(std::int64_t userId, int day, const std::string& date);
    void setVideoBonusAt(std::int64_t userId, std::int64_t epochSeconds);

    SupportMessage addSupportMessage(std::int64_t userId, const std::string& message, bool support);
    std::vector<SupportMessage> supportHistory(std::int64_t userId, int limit = 200);

    void storeOtp(std::int64_t userId, const std::string& kind, const std::string& code,
                  const std::string& otp, const std::string& target);
    /// Wrong tries a code takes before it is void, and wrong codes an account may send in an hour.
    static constexpr int kOtpTriesPerCode = 3;
    static constexpr int kOtpFailuresPerHour = 10;
    enum class OtpCheck { Right, Wrong, Locked };
    struct OtpResult {
        OtpCheck check = OtpCheck::Wrong;
        std::string target; ///< Right: what the code was sent to
    };
    /// Checks and (when right) consumes a one-time code. A wrong try counts against the code (void
    /// after kOtpTriesPerCode) and the account (locked while it has kOtpFailuresPerHour in the last
    /// hour; a locked account's tries are not even compared).
    OtpResult checkOtp(std::int64_t userId, const std::string& kind, const std::string& code,
                       const std::string& otp);

    enum class KycSave { Saved, NotFound, Approved };
    /// Stores the account's one record of `kind`: the record `id` when given (it must be the account's
    /// own), else the account's existing record, else a new one. A saved record is pending again with
    /// no remark; an approved one is not changed.
    KycSave saveKyc(std::int64_t userId, const std::string& kind, std::optional<std::int64_t> id,
                    const std::string& fieldsJson);
    /// The account's records of `kind`, newest first.
    std::vector<KycRecord> kyc(std::int64_t userId, const std::string& kind);
    std::optional<KycRecord> kycRecord(std::int64_t id);
    /// Sets a record's review state ("0", "1", "2") and remark; false when there is no such record.
    bool reviewKyc(std::int64_t id, const std::string& status, const std::string& remark);

    std::optional<Withdrawal> addWithdrawal(std::int64_t userId, double amount);
    std::vector<Withdrawal> withdrawals(std::int64_t userId);
    bool cancelWithdrawal(std::int64_t userId, std::int64_t id);
    /// The operator's step on a request: "ListCreated" (processing), "Approved" or "Rejected" (the
    /// amount goes back to the balance). False for an unknown request or one already settled.
    bool setWithdrawalStatus(std::int64_t id, const std::string& status, const std::string& remark);
    /// The owner of a request, or no value.
    std::optional<std::int64_t> withdrawalOwner(std::int64_t id);
    /// A paid deposit: adds `amount` to the deposit and to the total balance.
    bool addDeposit(std::int64_t userId, double amount);

    /// Password reset codes: one per account (a new one replaces the last), stored as a digest.
    void storePasswordReset(std::int64_t userId, const std::string& codeDigest, std::int64_t expiresAt);
    /// The digest of the account's reset code while it is still good.
    std::optional<std::string> passwordReset(std::int64_t userId);
    void clearPasswordReset(std::int64_t userId);

    // The development identity provider: codes live a minute, access tokens an hour.
    void storeProviderCode(const std::string& code, const ProviderCode& c);
    /// Takes the code out (it works once, whatever the exchange then decides); none when unknown or expired.
    std::optional<ProviderCode> takeProviderCode(const std::string& code);
    void storeProviderToken(const std::string& token, const ProviderIdentity& who, std::int64_t expiresAt);
    /// The person a live access token belongs to.
    std::optional<ProviderIdentity> providerToken(const std::string& token);

    void setPushToken(const std::string& userName, const std::string& token);
    std::optional<std::string> pushToken(const std::string& userName);
    void recordInstall(const std::string& deviceId, const std::string& fieldsJson);

    /// Accounts with the highest balances, bots excluded: the running period's board.
    std::vector<Account> leaders(int limit);

    // The leaderboard's periods are UTC weeks (ISO 8601, Monday 00:00 on). When a new week starts,
    // the standings as they stood at the end of the old one become the last period's board. Every
    // change of a balance first moves the period on, so the board is the one of the period's end
    // whenever the change comes (also after the server was down across the turn of the week).
    static constexpr int kLeaderboardRows = 20;
    /// The period `t` falls in, as "2026-W52".
    static std::string periodOf(std::time_t t);
    /// The period the server's clock stands in.
    std::string currentPeriod() const { return periodOf(clock_()); }
    /// Moves the board to the current period: the first time only notes it; a period other than the
    /// noted one keeps the standings of now as the last board, named by the noted period.
    void rollLeaderboard();
    /// The clock the periods follow (the system's; tests move it).
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
    struct LastBoard {
        std::string period; ///< empty when no period has ended yet
        std::vector<Account> rows;
    };
    LastBoard lastLeaders();

private:
    void exec(const char* sql);
    std::vector<Account> leadersLocked(int limit);
    void rollLocked(const std::string& period);
    void rollNowLocked();
    void addColumnIfMissing(const char* table, const char* column, const char* declaration);
    std::optional<Account> accountWhere(const char* where, const std::string& a, const std::string& b = {});

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::function<std::time_t()> clock_ = [] { return std::time(nullptr); };
};

} // namespace ludo::server
