// ServiceRecord: what the client asked of its platform services (sign-in, picker, push, deep links,
// web view, share, review, address opener, adverts), for the automation driver.
//
// Process-wide, thread-safe and bounded: the oldest entries give way and are counted. Every
// implementation, headless or desktop, records its requests here in one shape: the service's name,
// the operation and the request's fields. Fields are masked before they are kept, so no credential
// (a token, a password, an authorisation code, a cookie's value, a token in an address's query)
// ever enters the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "engine/core/BoundedRecord.hpp"

namespace ludo::engine {

class ServiceRecord {
public:
    struct Entry {
        std::string service;        ///< "urlOpener", "adverts", "signIn", ...
        std::string op;             ///< the operation asked for: "open", "loadBanner", ...
        boost::json::object fields; ///< the request, masked
        std::int64_t timeMs{};      ///< milliseconds since 1970-01-01 00:00 UTC
    };

    static constexpr std::size_t kDefaultCapacity = 500;
    static constexpr std::string_view kMask = "***";

    explicit ServiceRecord(std::size_t capacity = kDefaultCapacity) : entries_(capacity) {}

    /// The record of this process.
    static ServiceRecord& process();

    /// Keeps one request; `fields` is masked first.
    void record(std::string_view service, std::string_view op, boost::json::object fields = {});
    /// Entries since the last drain, oldest first, and forgets them.
    std::vector<Entry> drain();
    /// How many entries the capacity pushed out since the last drain.
    std::size_t dropped() const;

    /// `v` with every credential replaced by the mask: values of keys naming a password, token,
    /// secret or authorisation code; the value part of "cookie" texts; secret query values of
    /// addresses; the sign-in plug-in's raw answer (masked as JSON when it is JSON, else whole).
    static boost::json::value masked(const boost::json::value& v);
    /// `address` with the values of secret query parameters ("ac", "ua", token, password and
    /// authorisation-code names) replaced by the mask.
    static std::string maskedAddress(std::string_view address);
    /// Whether a field or query parameter of this name holds a credential.
    static bool secretName(std::string_view name);

private:
    BoundedRecord<Entry> entries_;
};

/// Drops the oldest elements of a headless service's own list beyond `keep`, so that a long run
/// never grows it without end.
template <class T> void keepLast(std::vector<T>& list, std::size_t keep = 1000) {
    if (list.size() > keep)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - keep));
}

} // namespace ludo::engine
