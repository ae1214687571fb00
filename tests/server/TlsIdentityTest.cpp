// A server started with an empty TLS folder makes its own key and certificate there: checked by
// openssl itself (the certificate verifies against itself, names 127.0.0.1, and holds the public key
// of the private key written beside it), with the key readable by its owner only, a pin that is the
// certificate's public key, and a serial of its own for every pair made.

#include <filesystem>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "net/ShellRun.hpp"
#include "server/TlsIdentity.hpp"

namespace {

namespace fs = std::filesystem;
using ludo::net::test::runTool;
using ludo::server::TlsIdentity;

struct ScratchDir {
    fs::path path = fs::temp_directory_path() /
                    ("ludo-tls-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string shellQuoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

TEST(TlsIdentityTest, AnEmptyFolderGetsAPairOfItsOwnThatOpensslAccepts) {
    ScratchDir scratch;
    const fs::path dir = scratch.path / "not-yet" / "tls";
    const TlsIdentity made = TlsIdentity::loadOrCreate(dir);
    EXPECT_TRUE(made.created());
    ASSERT_TRUE(fs::is_regular_file(dir / "cert.pem"));
    ASSERT_TRUE(fs::is_regular_file(dir / "key.pem"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "key.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string cert = shellQuoted(dir / "cert.pem");
    EXPECT_TRUE(runTool("openssl verify -CAfile " + cert + " " + cert, "").has_value());
    const auto names = runTool("openssl x509 -in " + cert + " -noout -ext subjectAltName", "");
    ASSERT_TRUE(names.has_value());
    EXPECT_NE(names->find("IP Address:127.0.0.1"), std::string::npos) << *names;
    const auto fromCert = runTool("openssl x509 -in " + cert + " -noout -pubkey", "");
    const auto fromKey = runTool("openssl pkey -in " + shellQuoted(dir / "key.pem") + " -pubout", "");
    ASSERT_TRUE(fromCert && fromKey);
    EXPECT_EQ(*fromCert, *fromKey);
    // The pin is the public key's bit string: the tail of the key's DER form, in lower-case hex.
    const auto der = runTool("openssl pkey -pubin -outform DER | od -An -v -tx1 | tr -d ' \\n'", *fromKey);
    ASSERT_TRUE(der.has_value());
    ASSERT_FALSE(made.pin().empty());
    EXPECT_TRUE(der->ends_with(made.pin())) << *der << " / " << made.pin();

    // Loaded again, the same pair; a second folder, a pair with another serial.
    const TlsIdentity again = TlsIdentity::loadOrCreate(dir);
    EXPECT_FALSE(again.created());
    EXPECT_EQ(again.pin(), made.pin());
    const TlsIdentity other = TlsIdentity::loadOrCreate(scratch.path / "other");
    const auto serial = [](const fs::path& c) {
        return runTool("openssl x509 -noout -serial -in " + shellQuoted(c), "");
    };
    EXPECT_NE(serial(dir / "cert.pem"), serial(other.certFile()));
    EXPECT_NE(other.pin(), made.pin());
}

} // namespace
