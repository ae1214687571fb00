// The operator's development tool for withdrawals: `ludo-server --withdrawal ID --withdrawal-status S`
// run against the database of a stopped (or running) operator moves the request on and exits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "app/TempDir.hpp"
#include "server/Database.hpp"

namespace {

using ludo::server::Account;
using ludo::server::Database;

// Runs ludo-server as a command-line tool through the shell and checks both its exit status and
// what it left in the database file. tool() collects the printed text and the status in a ToolRun.
// The test prepares an account and a withdrawal, then opens the database anew after each run to
// see the stored result.
struct ToolRun {
    int code = -1;
    std::string out;
};

ToolRun tool(const std::string& args) {
    ToolRun r;
    // Error output is joined to standard output, so a failed expectation can print the tool's
    // complaint.
    const std::string command = std::string(LUDO_BINARY_DIR) + "/server/ludo-server " + args + " 2>&1";
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        // Reads until the tool closes its output, so it cannot block on a full pipe while pclose
        // waits for it.
        while (std::fgets(buffer, sizeof buffer, p))
            r.out += buffer;
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

TEST(WithdrawalToolTest, MovesARequestToProcessingThenRejectedWithARemarkAndRefunds) {
    ludo::app::test::TempDir dir("ludo-withdrawal-tool");
    const std::string file = (dir.path() / "ludo-server.sqlite").string();
    std::int64_t userId = 0, id = 0;
    {
        // The block closes this database before the tool opens the same file.
        Database db(file);
        Account a;
        a.userName = a.email = "tool@example.com";
        a.fullName = "Tool";
        a.totalAmount = 1000;
        userId = db.createAccount(a)->id;
        // Requesting 300 takes it from the balance at once: 1000 becomes 700, and the rejection
        // below brings it back to 1000.
        id = db.addWithdrawal(userId, 300)->id;
    }
    const std::string base = "--data-dir '" + dir.path().string() + "' --withdrawal " + std::to_string(id);
    struct Step {
        std::string args;
        int code;
        const char* status;
        double balance;
    };
    // The steps share one database and must run in this order: the last three expect the rejected
    // state and the refunded balance to stay as they are.
    for (const Step& s : std::vector<Step>{
             {" --withdrawal-status processing", 0, "ListCreated", 700},
             {" --withdrawal-status rejected --remark 'KYC missing'", 0, "Rejected", 1000},
             {" --withdrawal-status approved", 2, "Rejected", 1000}, // settled already
             {" --withdrawal-status paid", 105, "Rejected", 1000},   // not a status CLI11 accepts
             {"", 2, "Rejected", 1000},                              // no status named
         }) {
        const ToolRun r = tool(base + s.args);
        EXPECT_EQ(r.code, s.code) << s.args << ": " << r.out;
        Database db(file);
        const auto rows = db.withdrawals(userId);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].status, s.status) << s.args;
        EXPECT_DOUBLE_EQ(db.accountById(userId)->totalAmount, s.balance) << s.args;
    }
    // The remark must have survived the three refused runs that followed it.
    Database db(file);
    EXPECT_EQ(db.withdrawals(userId)[0].remark, "KYC missing");
    // An id with no withdrawal behind it ends with status 2 as well.
    EXPECT_EQ(
        tool("--data-dir '" + dir.path().string() + "' --withdrawal 999 --withdrawal-status approved").code,
        2);
}

} // namespace
