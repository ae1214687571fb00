// Secrets read from files: one line, its line end dropped, anything else refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "app/TempDir.hpp"
#include "server/SecretFile.hpp"

namespace {

using ludo::server::SecretFile;

// Writes each content to a file of its own and compares what SecretFile::read returns with the
// expected secret, or with no value when the content must be refused. One final LF or CR LF is
// dropped, while a second line, a zero byte, an empty line or 5000 characters lead to refusal.
TEST(SecretFileTest, TheSecretIsTheOneLineOfTheFile) {
    ludo::app::test::TempDir dir("ludo-secret");
    const struct {
        std::string content;
        std::optional<std::string> secret;
    } cases[] = {
        {"key-1", "key-1"},
        {"key-1\n", "key-1"},
        {"key-1\r\n", "key-1"},
        {" spaced key ", " spaced key "}, // spaces belong to the secret
        {"", {}},
        {"\n", {}},
        {"key-1\n\n", {}},
        {"key-1\nkey-2\n", {}},
        {std::string("key\0-1", 6), {}},
        {std::string(5000, 'k'), {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto path = dir.write("s" + std::to_string(n++), c.content);
        std::string error;
        const auto secret = SecretFile::read(path.string(), error);
        EXPECT_EQ(secret, c.secret) << '"' << c.content.substr(0, 20) << '"';
        // A refusal must name the file in its message, so that an operator with several secret
        // files can tell which one is meant.
        if (!c.secret) {
            EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        }
    }
    std::string error;
    EXPECT_FALSE(SecretFile::read((dir.path() / "missing").string(), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
