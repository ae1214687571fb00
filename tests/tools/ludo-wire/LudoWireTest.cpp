// The operator's tool, run as a program and checked against openssl, base64 and gzip.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "net/ShellRun.hpp"
#include "offline/rules/CommittedDice.hpp"

namespace {

using ludo::net::test::hex;
using ludo::net::test::runTool;
using ludo::net::test::runToolWithStatus;

// Longer than the 16 bytes that the openssl commands below take from it.
const std::string kKey = "TestKey-0123456789abcdefXYZ";

// Uses EXPECT because an ASSERT cannot return from a function with a result; the path is returned
// even when the program is absent.
std::string wire() {
    const std::string path = std::string(LUDO_BINARY_DIR) + "/tools/ludo-wire";
    EXPECT_TRUE(std::filesystem::exists(path)) << "build the ludo-wire target first: " << path;
    return path;
}

// Builds frames without the tool, as an independent reference. Each cast keeps the low eight bits,
// so a payload of 300 bytes starts with 00 00 01 2C.
std::string frameOf(const std::string& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string f{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                  static_cast<char>(n)};
    return f + payload;
}

TEST(LudoWireTest, EncodeMatchesTheStandardToolsAndDecodeGivesTheTextExactly) {
    // Odd spacing, a line break and a three-byte UTF-8 letter would reveal a tool that reformats
    // the JSON instead of keeping its bytes.
    const std::string text =
        "{ \"_URI\" : \"PROFILE_EVENT\",\n  \"param\": {\"fullName\":\"\xe0\xa4\x85\"} }";
    const auto encoded = runTool(wire() + " encode --key " + kKey + " --raw", text);
    ASSERT_TRUE(encoded.has_value());
    // The first 16 characters of the key serve as both the AES-128 key and the initialisation
    // vector.
    const std::string k = hex(kKey.substr(0, 16));
    // Peels the layers from the outside in: base64, AES, base64, gzip. The compressed bytes are
    // not compared directly, since two gzip implementations may differ on the same text.
    EXPECT_EQ(runTool("tr -d '\\n' | openssl enc -d -aes-128-cbc -K " + k + " -iv " + k +
                          " -base64 -A | base64 -d | gzip -d",
                      *encoded),
              std::optional<std::string>(text));
    const auto made = runTool(
        "gzip -c | base64 -w0 | openssl enc -aes-128-cbc -K " + k + " -iv " + k + " -base64 -A", text);
    ASSERT_TRUE(made.has_value());
    // The added line break checks that decode accepts input ending in one.
    EXPECT_EQ(runTool(wire() + " decode --key " + kKey, *made + "\n"), std::optional<std::string>(text));
    // The key may come from the environment instead of the command line.
    EXPECT_EQ(runTool("LUDO_GAME_KEY=" + kKey + " " + wire() + " decode", *made),
              std::optional<std::string>(text));
    // This key has 19 characters, enough to fill the 16 bytes, so its value is what is wrong and
    // not its length.
    EXPECT_NE(runToolWithStatus(wire() + " decode --key wrong-key-000000000", *made).status, 0);
}

TEST(LudoWireTest, FrameAndUnframe) {
    // Without --raw the final line break is left out of the payload, so the length is 3; with it
    // the length is 4.
    EXPECT_EQ(runTool(wire() + " frame", "abc\n"), std::optional<std::string>(frameOf("abc")));
    EXPECT_EQ(runTool(wire() + " frame --raw", "abc\n"), std::optional<std::string>(frameOf("abc\n")));
    // An empty frame still prints its own empty line, which keeps the output lines matched to the
    // frames.
    EXPECT_EQ(runTool(wire() + " unframe", frameOf("one") + frameOf("") + frameOf("three")),
              std::optional<std::string>("one\n\nthree\n"));
    // The second frame is cut to five bytes: a header announcing 3 and a single byte of payload.
    EXPECT_EQ(runToolWithStatus(wire() + " unframe", frameOf("whole") + frameOf("cut").substr(0, 5)).status,
              1);
    EXPECT_EQ(runToolWithStatus(wire() + " unframe --max-frame 4", frameOf("12345")).status, 1);
}

TEST(LudoWireTest, DumpPrintsEveryMessageMaskedAndReportsBadOnes) {
    const auto enc = [&](const std::string& plain) {
        return *runTool(wire() + " encode --key " + kKey, plain);
    };
    // Encoded texts end with a newline, which a frame does not carry.
    std::string clean;
    {
        const auto a =
            enc(R"({"_URI":"_login","PARAM":{"LOBBY_NAME":"LUDO_LOBBY","USERNAME":"u","PASSWORD":"pw"}})");
        const auto b = enc(R"({"_URI":"PROFILE_EVENT","param":{"fullName":"Asha","token":"t0k"}})");
        // The middle frame holds text that does not decode, placed between two good ones to show
        // that dump carries on after it.
        clean = frameOf(a.substr(0, a.size() - 1)) + frameOf("not a wire text") +
                frameOf(b.substr(0, b.size() - 1));
    }
    const auto r = runToolWithStatus(wire() + " dump --key " + kKey, clean);
    // The bad frame sets the exit status to 2 and still uses up a number, so the output goes from
    // #1 to #3.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "#1 request _login {\"LOBBY_NAME\":\"LUDO_LOBBY\",\"USERNAME\":\"u\",\"PASSWORD\":\"***\"}\n"
              "#3 message PROFILE_EVENT {\"fullName\":\"Asha\",\"token\":\"***\"}\n");
    const auto shown = runToolWithStatus(wire() + " dump --show-secrets --key " + kKey, clean);
    EXPECT_NE(shown.out.find("\"token\":\"t0k\""), std::string::npos);
    EXPECT_EQ(runToolWithStatus(wire() + " --help", "").status, 0);
}

} // namespace

namespace dice {

TEST(LudoWireDiceTest, ReplaysTheSeatsFacesAfterCheckingTheSeedAgainstTheCommitment) {
    // 64 hexadecimal digits, or 32 bytes. xxd turns them back into bytes first, so the hash is not
    // taken over the text.
    const std::string seedHex = "00112233445566778899aabbccddeeff0123456789abcdef0f1e2d3c4b5a6978";
    // The commitment as sha256sum computes it from the seed's bytes.
    const auto digest = runTool("xxd -r -p | sha256sum | cut -c1-64", seedHex);
    ASSERT_TRUE(digest.has_value());
    // Drops the line break after the digits.
    const std::string commitment = digest->substr(0, 64);
    const auto seed = ludo::rules::CommittedDice::fromHex(seedHex);
    ASSERT_TRUE(seed.has_value());

    // Builds the expected line from the library's replay(), so the tool is held to the same faces
    // as the rules code.
    auto facesOf = [&](int seat, std::size_t n) {
        std::string line = "seat " + std::to_string(seat) + ":";
        for (int f : ludo::rules::CommittedDice::replay(*seed, seat, n))
            line += " " + std::to_string(f);
        return line + "\n";
    };
    const auto out = runToolWithStatus(wire() + " dice --seed " + seedHex + " --commitment " + commitment +
                                           " --seat 0 --seat 2 --count 25",
                                       "");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "commitment: matches\n" + facesOf(0, 25) + facesOf(2, 25));
    // Without seats named, all four; the commitment is then printed for the reader to compare.
    const auto all = runTool(wire() + " dice --seed " + seedHex + " --count 3", "");
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, "commitment: " + commitment + " (not checked: no --commitment given)\n" + facesOf(0, 3) +
                        facesOf(1, 3) + facesOf(2, 3) + facesOf(3, 3));

    // Arguments that dice must refuse, with the exit status that tells the reason: 3 for a
    // commitment that does not match, 1 for an unusable seed or commitment, 105 and 106 for a bad
    // seat and an absent seed.
    struct Refused {
        std::string args;
        int status;
    };
    std::string otherCommitment = commitment;
    // Changes one digit to another valid one, so the commitment is well formed but belongs to a
    // different seed.
    otherCommitment[0] = otherCommitment[0] == '0' ? '1' : '0';
    const Refused refused[] = {
        {"--seed " + seedHex + " --commitment " + otherCommitment + " --count 5", 3}, // a seed chosen later
        {"--seed " + seedHex.substr(2) + " --count 5", 1},                            // too short
        {"--seed " + seedHex + " --commitment xyz --count 5", 1},                     // not hex
        {"--seed " + seedHex + " --count 5 --seat 4", 105},                           // no such seat
        {"--count 5", 106},                                                           // no seed
    };
    for (const auto& r : refused) {
        const auto res = runToolWithStatus(wire() + " dice " + r.args, "");
        EXPECT_EQ(res.status, r.status) << r.args;
        // A refusal must come before any output of faces, so a reader cannot take unverified rolls
        // for a result.
        EXPECT_EQ(res.out.find("seat "), std::string::npos) << r.args << ": faces printed anyway";
    }
}

} // namespace dice
