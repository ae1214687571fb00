/*
 * Walks a captured byte stream frame by frame and either copies out the raw payloads or decodes
 * them and prints one line per message. The reader hands back a view of each payload, the codec
 * undoes encryption and then compression, and the result is parsed as JSON, masked if wanted and
 * printed. A broken frame ends the run, because the next frame's start is found only through the
 * current length, while a payload that fails to decode or parse is counted and skipped.
 */
#include "WireDump.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "net/Base64.hpp"
#include "net/GZipUtils.hpp"
#include "net/PvServer.hpp"
#include "net/WireTrace.hpp"

namespace ludo::tools {
namespace {

namespace json = boost::json;
using net::GZipUtils;
using net::PvServer;

// Splits a byte stream into frame payloads; stops at a cut-off frame or an impossible length.
struct FrameReader {
    std::string_view data;
    std::size_t pos = 0;
    std::size_t maxFrame;

    enum class Step { Frame, End, Truncated, TooLarge };
    // On Truncated or TooLarge pos stays at the start of the bad frame, which is the byte offset
    // run reports.
    Step next(std::string_view& payload, std::uint32_t& announced) {
        if (pos == data.size()) return Step::End;
        if (data.size() - pos < 4) return Step::Truncated;
        announced = PvServer::BytesToInt(data, pos);
        if (announced > maxFrame) return Step::TooLarge;
        // Subtracting from the remaining size avoids a sum that could wrap. With 10 bytes left and
        // 7 announced, 6 < 7 gives Truncated.
        if (data.size() - pos - 4 < announced) return Step::Truncated;
        payload = data.substr(pos + 4, announced);
        pos += 4 + announced;
        return Step::Frame;
    }
};

} // namespace

std::string WireDump::Codec::encode(std::string_view plain) const {
    std::string t(plain);
    if (gzip) t = GZipUtils::zip(t);
    if (encrypt) t = crypto.Encrypt(t);
    return t;
}

// Undoes encode in reverse order, so both ends need the same two flags. The first failing step
// ends it.
std::optional<std::string> WireDump::Codec::decode(std::string_view wire, std::string& why) const {
    std::string t(wire);
    if (encrypt) {
        auto p = crypto.Decrypt(t);
        if (!p) {
            why = "does not decipher with this key";
            return std::nullopt;
        }
        t = std::move(*p);
    }
    if (gzip) {
        auto bytes = net::Base64::decode(t);
        if (!bytes) {
            why = "the deciphered text is not Base64";
            return std::nullopt;
        }
        auto un = GZipUtils::unzipBytes(*bytes, GZipUtils::kDefaultMaxUnzipped, &why);
        if (!un) return std::nullopt;
        t = std::move(*un);
    }
    return t;
}

int WireDump::run(std::string_view data, std::size_t maxFrame, const Codec* codec, bool showSecrets,
                  std::ostream& out, std::ostream& err) {
    FrameReader reader{data, 0, maxFrame};
    int index = 0;
    int bad = 0;
    for (;;) {
        std::string_view payload;
        std::uint32_t announced = 0;
        const auto step = reader.next(payload, announced);
        if (step == FrameReader::Step::End) break;
        if (step == FrameReader::Step::Truncated) {
            err << "ludo-wire: the stream ends inside a frame at byte " << reader.pos << "\n";
            return 1;
        }
        if (step == FrameReader::Step::TooLarge) {
            err << "ludo-wire: frame at byte " << reader.pos << " announces " << announced
                << " bytes, above --max-frame; the rest cannot be read\n";
            return 1;
        }
        // Counts dropped messages too, so a number means the same frame in out and err.
        ++index;
        if (!codec) {
            out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
            out << "\n";
            continue;
        }
        std::string why;
        auto plain = codec->decode(payload, why);
        json::error_code ec;
        json::value v;
        // The error_code overload reports bad JSON through ec instead of throwing, so one bad
        // message does not stop the dump.
        if (plain) v = json::parse(*plain, ec);
        if (!plain || ec || !v.is_object()) {
            ++bad;
            err << "#" << index << " dropped: "
                << (!plain ? why
                    : ec   ? "not JSON (" + ec.message() + ")"
                           : std::string("not a JSON object"))
                << "\n";
            continue;
        }
        const auto& o = v.get_object();
        std::string command;
        if (auto* u = o.if_contains("_URI"); u && u->is_string()) command = std::string(u->get_string());
        json::value param = json::object();
        const char* where = "param";
        // Lower-case "param" wins if both keys exist; with neither, an empty object is printed as
        // a message.
        if (auto* p = o.if_contains("param")) {
            param = *p;
        } else if (auto* q = o.if_contains("PARAM")) {
            param = *q;
            where = "PARAM";
        }
        if (!showSecrets) param = net::WireTrace::masked(command, param);
        out << "#" << index << " " << (std::string_view(where) == "PARAM" ? "request " : "message ")
            << (command.empty() ? "(no _URI)" : command) << " " << json::serialize(param) << "\n";
    }
    // Reached only at a clean end of stream; a broken frame has already returned 1, even after
    // drops.
    return bad == 0 ? 0 : 2;
}

} // namespace ludo::tools
