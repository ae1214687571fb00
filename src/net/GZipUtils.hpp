// GZipUtils: the compression step of the payload transforms (gzip of RFC 1952 over zlib).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::net {

class GZipUtils {
public:
    /// Largest decompressed message accepted by default; inflating stops as soon as the output
    /// passes the bound, so a gzip bomb costs no more than the bound.
    static constexpr std::size_t kDefaultMaxUnzipped = 4u * 1024u * 1024u;

    /// Base64 text of the gzip-compressed bytes of `input`.
    static std::string zip(std::string_view input);
    /// gzip-compressed bytes of `input`, default compression level, with the gzip trailer.
    static std::string zipBytes(std::string_view input);

    /// The decompressed text of Base64 gzip data; the empty text on any failure, after one
    /// "Unzip Exception:" log line.
    static std::string UnZip(std::string_view str, std::size_t maxBytes = kDefaultMaxUnzipped);

    /// Decompresses gzip bytes (concatenated members too); no value when the data is not gzip, is cut
    /// short, has trailing garbage or grows past `maxBytes`. `error` receives the reason.
    static std::optional<std::string>
    unzipBytes(std::string_view gz, std::size_t maxBytes = kDefaultMaxUnzipped, std::string* error = nullptr);
};

} // namespace ludo::net
