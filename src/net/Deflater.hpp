// Deflater: a reusable gzip compressor. Each call makes one whole gzip member (header, data, trailer)
// from one reset of the same deflate state: setting a state up costs far more than compressing a
// message of a few hundred bytes. Not shared between threads; keep one per thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::net {

class Deflater {
public:
    /// zlib's compression level (-1: its default) and hash memory level (1-9, 8: its default).
    explicit Deflater(int level = -1, int memLevel = 8);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    /// The gzip bytes of `input`; no value when the state could not be set up or zlib fails.
    std::optional<std::string> gzip(std::string_view input);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ludo::net
