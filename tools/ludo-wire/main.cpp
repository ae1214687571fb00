// ludo-wire: encodes and decodes game-server payloads and frames, and dumps captures.
//
//   ludo-wire encode --key K      text on stdin -> wire text (gzip, Base64, AES, Base64)
//   ludo-wire decode --key K      wire text on stdin -> the plain text exactly as sent
//   ludo-wire frame               payload on stdin -> 4-byte big-endian length + payload
//   ludo-wire unframe             frames on stdin -> one payload per line
//   ludo-wire dump --key K [FILE] frames from FILE or stdin -> command and parameters per message
//   ludo-wire dice --seed S --commitment C --count N [--seat P]...
//                                 a table's revealed dice seed -> the faces of each seat, replayed
//
// The key can also come from --key-file or $LUDO_GAME_KEY, which keeps it out of the shell history
// and the process list. dump masks passwords and tokens unless --show-secrets is given.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "WireDump.hpp"
#include "engine/core/Log.hpp"
#include "net/CryptoUtils.hpp"
#include "net/PvServer.hpp"
#include "offline/rules/CommittedDice.hpp"

namespace {

using ludo::net::CryptoUtils;
using ludo::net::PvServer;

struct KeyOptions {
    std::string key;
    std::string keyFile;
    bool noGzip = false;
    bool noEncrypt = false;
};

std::string readStream(std::istream& in) {
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void stripOneNewline(std::string& s) {
    if (s.ends_with("\r\n")) {
        s.resize(s.size() - 2);
    } else if (s.ends_with('\n')) {
        s.pop_back();
    }
}

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The key from --key, --key-file or $LUDO_GAME_KEY; none when encryption is off.
std::optional<std::string> resolveKey(const KeyOptions& o, std::string& error) {
    if (o.noEncrypt) return std::string();
    if (!o.key.empty()) return o.key;
    if (!o.keyFile.empty()) {
        std::ifstream f(o.keyFile, std::ios::binary);
        if (!f) {
            error = "cannot read the key file " + o.keyFile;
            return std::nullopt;
        }
        std::string k = readStream(f);
        stripOneNewline(k);
        return k;
    }
    if (const char* env = std::getenv("LUDO_GAME_KEY"); env && *env) return std::string(env);
    error = "no key: give --key, --key-file or set LUDO_GAME_KEY (or --no-encrypt)";
    return std::nullopt;
}

using Codec = ludo::tools::WireDump::Codec;

void addKeyOptions(CLI::App* cmd, KeyOptions& o) {
    cmd->add_option("--key", o.key, "the game-server payload key (prefer --key-file or $LUDO_GAME_KEY)");
    cmd->add_option("--key-file", o.keyFile, "read the key from this file (one line)");
    cmd->add_flag("--no-gzip", o.noGzip, "the payloads are not compressed");
    cmd->add_flag("--no-encrypt", o.noEncrypt, "the payloads are not enciphered");
}

int fail(const std::string& message) {
    std::cerr << "ludo-wire: " << message << "\n";
    return 1;
}

// Replays a table's dice from its revealed seed, after checking it against the commitment sent at the
// start, exactly as the client does.
int replayDice(const std::string& seedHex, const std::string& commitmentHex, const std::vector<int>& seats,
               std::size_t count) {
    using ludo::rules::CommittedDice;
    const auto seed = CommittedDice::fromHex(trimmed(seedHex));
    if (!seed) return fail("the seed must be 64 hex digits");
    const std::string digest = CommittedDice::toHex(CommittedDice::commitmentOf(*seed));
    if (!commitmentHex.empty()) {
        const auto commitment = CommittedDice::fromHex(trimmed(commitmentHex));
        if (!commitment) return fail("the commitment must be 64 hex digits");
        if (CommittedDice::toHex(*commitment) != digest) {
            std::cout << "commitment: MISMATCH (SHA-256 of the seed is " << digest << ")\n";
            return 3;
        }
        std::cout << "commitment: matches\n";
    } else {
        std::cout << "commitment: " << digest << " (not checked: no --commitment given)\n";
    }
    for (int seat : seats) {
        std::cout << "seat " << seat << ":";
        for (int face : CommittedDice::replay(*seed, seat, count))
            std::cout << ' ' << face;
        std::cout << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The library's own log lines would mix with the output; failures are reported here instead.
    ludo::engine::Log::setEnabled(false);

    CLI::App app{"ludo-wire: encode, decode, frame and dump game-server payloads"};
    app.require_subcommand(1);
    KeyOptions keys;
    bool raw = false;
    std::size_t maxFrame = 16u * 1024u * 1024u;
    std::string file;
    bool showSecrets = false;

    auto* encode = app.add_subcommand("encode", "read a text on stdin and print its wire text");
    addKeyOptions(encode, keys);
    encode->add_flag("--raw", raw, "keep a trailing newline of the input as part of the text");

    auto* decode =
        app.add_subcommand("decode", "read a wire text on stdin and print the plain text exactly as sent");
    addKeyOptions(decode, keys);

    auto* frame =
        app.add_subcommand("frame", "read a payload on stdin and write it as one length-prefixed frame");
    frame->add_flag("--raw", raw, "keep a trailing newline of the input as part of the payload");

    auto* unframe =
        app.add_subcommand("unframe", "read frames on stdin and print each payload on its own line");
    unframe->add_option("--max-frame", maxFrame, "largest frame accepted, in bytes")->capture_default_str();

    auto* dump = app.add_subcommand("dump", "print the command and parameters of every frame of a capture");
    addKeyOptions(dump, keys);
    dump->add_option("file", file, "capture file (default: standard input)");
    dump->add_option("--max-frame", maxFrame, "largest frame accepted, in bytes")->capture_default_str();
    dump->add_flag("--show-secrets", showSecrets, "do not mask passwords and tokens");

    auto* dice =
        app.add_subcommand("dice", "replay a table's dice from its revealed seed and print the faces");
    std::string seedHex, commitmentHex;
    std::vector<int> diceSeats{0, 1, 2, 3};
    std::size_t diceCount = 0;
    dice->add_option("--seed", seedHex, "the seed revealed at the end of the table (64 hex digits)")
        ->required();
    dice->add_option("--commitment", commitmentHex,
                     "the commitment sent at the start (64 hex digits); the seed must hash to it");
    dice->add_option("--seat", diceSeats, "the seat positions (pos, 0-3) to replay; default all four")
        ->check(CLI::Range(0, 3));
    dice->add_option("--count", diceCount, "faces per seat")->required()->check(CLI::Range(1, 100000));

    CLI11_PARSE(app, argc, argv);
    if (*dice) return replayDice(seedHex, commitmentHex, diceSeats, diceCount);

    std::string error;
    const auto needCodec = [&]() -> std::optional<Codec> {
        auto key = resolveKey(keys, error);
        if (!key) return std::nullopt;
        return Codec{!keys.noGzip, !keys.noEncrypt, CryptoUtils(*key)};
    };

    if (*encode) {
        auto codec = needCodec();
        if (!codec) return fail(error);
        std::string text = readStream(std::cin);
        if (!raw) stripOneNewline(text);
        std::cout << codec->encode(text) << "\n";
        return 0;
    }
    if (*decode) {
        auto codec = needCodec();
        if (!codec) return fail(error);
        std::string why;
        auto plain = codec->decode(trimmed(readStream(std::cin)), why);
        if (!plain) return fail("the wire text " + why);
        std::cout.write(plain->data(), static_cast<std::streamsize>(plain->size()));
        return 0;
    }
    if (*frame) {
        std::string payload = readStream(std::cin);
        if (!raw) stripOneNewline(payload);
        if (payload.size() > UINT32_MAX) return fail("the payload is too large for a 32-bit length");
        const std::string out = PvServer::IntToBytes(static_cast<std::uint32_t>(payload.size())) + payload;
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        return 0;
    }

    // unframe and dump read a stream of frames.
    std::string data;
    if (*dump && !file.empty()) {
        std::ifstream f(file, std::ios::binary);
        if (!f) return fail("cannot read " + file);
        data = readStream(f);
    } else {
        data = readStream(std::cin);
    }
    std::optional<Codec> codec;
    if (*dump) {
        codec = needCodec();
        if (!codec) return fail(error);
    }
    return ludo::tools::WireDump::run(data, maxFrame, codec ? &*codec : nullptr, showSecrets, std::cout,
                                      std::cerr);
}
