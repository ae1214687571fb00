/*
 * Checks Encrypt::sha256_hash against the system's sha256sum: each text goes into a temporary
 * file, the command hashes it, and the two hex digests are compared. The empty text is also
 * checked against a fixed digest, without the command.
 */
#include "model/Encrypt.hpp"

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

using LudoGame::Encrypt;

namespace {

// The digest of `bytes` as the system's sha256sum prints it.
std::string sha256sum(const std::string& bytes) {
    char path[] = "/tmp/ludo-encrypt-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    close(fd);
    {
        // The inner scope closes the stream, so the bytes are in the file before the command reads
        // it.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string command = std::string("sha256sum ") + path;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe))
            output += buf;
        pclose(pipe);
    }
    std::remove(path);
    // Keeps what precedes the first space and drops the file name. Without output this is empty,
    // and the caller's check for 64 characters stops the test.
    return output.substr(0, output.find(' '));
}

TEST(EncryptTest, MatchesSha256sumOnTheSameBytes) {
    const std::string cases[] = {
        "",
        "abc",
        "1234567890&email=a@b.co&token=tok",
        "caf\xc3\xa9 \xe2\x9c\x93 \xe0\xa4\xb2\xe0\xa5\x82\xe0\xa4\xa1\xe0\xa5\x8b", // UTF-8 text
        std::string("line\nbreak\r\nand a NUL \0 inside", 30),
        std::string(1 << 20, 'x'),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string expected = sha256sum(text);
        ASSERT_EQ(expected.size(), 64u) << expected;
        EXPECT_EQ(Encrypt::sha256_hash(text), expected);
    }
}

TEST(EncryptTest, EmptyTextGivesTheWellKnownDigestInLowerCase) {
    EXPECT_EQ(Encrypt::sha256_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
