// The game-server message path: encode plus decode of a ~1.5 KB "UPDATE_PLAYER_EVENT"-like message,
// beside each of its primitives measured alone on the same bytes. At the end of the run the sum of
// the primitives and the pipeline's ratio to it are printed (target: at most 1.3).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "engine/core/Log.hpp"
#include "net/Base64.hpp"
#include "net/CryptoUtils.hpp"
#include "net/GZipUtils.hpp"
#include "net/PvArray.hpp"
#include "net/PvObject.hpp"
#include "net/PvServer.hpp"

namespace {

using namespace ludo::net;
namespace json = boost::json;

// Both the fixture's server and its own CryptoUtils are built from this one key, so the pipeline
// and the AES primitives work with the same key.
const std::string kKey = "BenchKey-0123456789abcdefXY";

// Four seats with their pieces, names, pictures and balances: the shape of a seat update.
PvObject updatePlayerParams() {
    PvObject p;
    p.PutUtfString("ROOM_NAME", "LUDO_ROOM_1043_2P_500");
    p.PutInt("GAME_ID", 1043);
    p.PutUtfString("tableName", "Classic 4 players - entry 500 - prize 1800");
    PvArray players;
    const char* colors[] = {"RED", "GREEN", "YELLOW", "BLUE"};
    for (int seat = 0; seat < 4; ++seat) {
        PvObject pl;
        pl.PutInt("userId", 880120 + seat);
        pl.PutUtfString("userName", "player_" + std::to_string(seat) + "@example.com");
        pl.PutUtfString("fullName", "Player Number " + std::to_string(seat));
        pl.PutUtfString("image", "https://cdn.example.com/avatars/" + std::to_string(880120 + seat) + ".jpg");
        pl.PutUtfString("color", colors[seat]);
        pl.PutInt("pos", seat);
        pl.PutDouble("chips", 1250.5 + seat);
        pl.PutInt("status", 1);
        pl.PutUtfString("country", "India");
        pl.PutInt("level", 7 + seat);
        PvArray pins;
        for (int pin = 1; pin <= 4; ++pin) {
            PvObject pn;
            pn.PutInt("PIN_ID", pin);
            // Only the first piece has left its start value: for seat 2, pin 1 gets 12 + 2 = 14
            // and pins 2 to 4 get -1.
            pn.PutInt("position", pin == 1 ? 12 + seat : -1);
            pins.PutPvObject(pn);
        }
        // Each container is complete before it goes into its parent, so the result does not depend
        // on later changes showing through.
        pl.PutPvArray("pins", pins);
        players.PutPvObject(pl);
    }
    p.PutPvArray("players", players);
    return p;
}

struct Fixture {
    PvServer server{true, true, kKey, PvServer::Pump::Manual};
    std::string plain;     // the envelope text
    json::value plainJson; // the same, parsed
    std::string gz;        // gzip bytes of the text
    std::string gzB64;     // Base64 of those
    std::string cipher;    // AES of the Base64 text
    std::string wire;      // Base64 of the cipher text
    CryptoUtils crypto{kKey};

    // Each step reads the field set just before it, so the order is fixed. The primitives later
    // run on these stored stages, each measured without the cost of the ones before it. crypto is
    // usable here because members are initialised before the constructor body runs.
    Fixture() {
        PvObject envelope;
        envelope.PutUtfString("_URI", "UPDATE_PLAYER_EVENT");
        envelope.PutPvObject("param", updatePlayerParams());
        plain = envelope.ToString();
        plainJson = json::parse(plain);
        gz = GZipUtils::zipBytes(plain);
        gzB64 = Base64::encode(gz);
        cipher = CryptoUtils::Encrypt(gzB64, crypto.rijndaelManaged());
        wire = Base64::encode(cipher);
    }
};

// Built on the first call and shared by every benchmark. The first call comes from main, so the
// setup is not counted in a timed loop; calls inside the loops only fetch the finished object.
Fixture& fx() {
    static Fixture f;
    return f;
}

// The whole path: write the envelope, transform it out, transform it back, parse the message.
void BM_Pipeline(benchmark::State& state) {
    auto& f = fx();
    PvObject envelope;
    envelope.PutUtfString("_URI", "UPDATE_PLAYER_EVENT");
    // Rebuilt from the parsed text outside the loop, so filling the object is not timed, while
    // ToString inside the loop is.
    envelope.PutPvObject("param", PvObject::fromJson(f.plainJson.at("param").as_object()));
    for (auto _ : state) {
        const std::string wire = f.server.encodeOutgoing(envelope.ToString());
        auto plain = f.server.decodeIncoming(wire);
        auto parsed = PvObject::tryParse(*plain);
        benchmark::DoNotOptimize(parsed);
    }
    // The counters are set once after the loop and describe the fixture's message, not the strings
    // made while timing.
    state.counters["bytes"] = static_cast<double>(f.plain.size());
    state.counters["wire"] = static_cast<double>(f.wire.size());
}

void BM_Serialise(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(json::serialize(fx().plainJson));
}
void BM_Gzip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GZipUtils::zipBytes(fx().plain));
}
void BM_Base64EncodeGzip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64::encode(fx().gz));
}
// The input is the Base64 text, not the raw gzip bytes, so the cipher handles about a third more
// data than gzip produced.
void BM_AesEncrypt(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CryptoUtils::Encrypt(fx().gzB64, fx().crypto.rijndaelManaged()));
}
void BM_Base64EncodeCipher(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64::encode(fx().cipher));
}
void BM_Base64DecodeCipher(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64::decode(fx().wire));
}
void BM_AesDecrypt(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CryptoUtils::Decrypt(fx().cipher, fx().crypto.rijndaelManaged()));
}
void BM_Base64DecodeGzip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64::decode(fx().gzB64));
}
void BM_Gunzip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GZipUtils::unzipBytes(fx().gz));
}
void BM_Parse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(fx().plain));
}

// Primitives first, the pipeline last, each repeated; the summary takes each one's best run.
BENCHMARK(BM_Serialise)->Repetitions(3);
BENCHMARK(BM_Gzip)->Repetitions(3);
BENCHMARK(BM_Base64EncodeGzip)->Repetitions(3);
BENCHMARK(BM_AesEncrypt)->Repetitions(3);
BENCHMARK(BM_Base64EncodeCipher)->Repetitions(3);
BENCHMARK(BM_Base64DecodeCipher)->Repetitions(3);
BENCHMARK(BM_AesDecrypt)->Repetitions(3);
BENCHMARK(BM_Base64DecodeGzip)->Repetitions(3);
BENCHMARK(BM_Gunzip)->Repetitions(3);
BENCHMARK(BM_Parse)->Repetitions(3);
// The macro registers the function's name as text, and Finalize looks for exactly "BM_Pipeline".
// Under another name its time would be added to the sum and no ratio printed. Anything else
// registered here counts as a primitive.
BENCHMARK(BM_Pipeline)->Repetitions(3);

// Prints the usual table, then the pipeline against the sum of its primitives.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Called repeatedly during the run, so the best times gather in times_ until Finalize.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            // Repetitions also yield aggregate rows such as mean and stddev. With the suffix cut
            // off they would share the benchmark's name, and a small stddev would pass for its
            // fastest run.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            std::string name = r.benchmark_name();
            // "BM_Gzip/repeats:3" becomes "BM_Gzip"; a name without a slash stays whole, since
            // find then returns npos.
            name = name.substr(0, name.find('/')); // without the "/repeats:N" suffix
            // Time per iteration in the benchmark's own unit. That is nanoseconds by default,
            // which the sum and the printed "ns" rely on; setting another unit on one benchmark
            // would mix scales.
            const double t = r.GetAdjustedRealTime();
            auto it = times_.find(name);
            // Keeps the minimum: repetitions of 120, 110 and 115 leave 110.
            if (it == times_.end() || t < it->second) times_[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double sum = 0;
        double pipeline = 0;
        for (const auto& [name, t] : times_) {
            if (name == "BM_Pipeline") {
                pipeline = t;
            } else {
                sum += t;
            }
        }
        // A command-line filter can leave out the pipeline or all the primitives; its side then
        // stays 0 and no ratio is printed. If only some primitives are left out, the ratio is
        // against a partial sum.
        if (pipeline > 0 && sum > 0) {
            std::printf("pipeline %.0f ns, sum of its primitives %.0f ns, ratio %.2f (target <= 1.30)\n",
                        pipeline, sum, pipeline / sum);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    ludo::engine::Log::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so whatever remains is a
    // mistake and ends the run before any work.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("message: %zu bytes of JSON, %zu bytes on the wire\n", fx().plain.size(), fx().wire.size());
    RatioReporter reporter;
    // The reporter's Finalize runs inside this call, after the last benchmark. The ratio is only
    // printed: the exit code stays 0 even above the target.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
