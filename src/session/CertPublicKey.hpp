// CertPublicKey: the certificate check of the hashed API requests.
//
// The API server is trusted by its key alone: the leaf certificate's public key (the bytes of the
// subjectPublicKey bit string, as lower-case hexadecimal) must equal the pinned setting. This check
// replaces the certificate-authority chain for those requests; anything else is refused during the
// TLS handshake, so the transfer ends as a connection error.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <curl/curl.h>
#include <openssl/types.h>

namespace ludo::session {

class CertPublicKey {
public:
    /// `pinnedPublicKey`: lower-case hexadecimal (upper case is accepted too). Empty refuses every server.
    explicit CertPublicKey(std::string pinnedPublicKey);

    /// Checks a DER-encoded certificate: logs its issuer and accepts it only when its key is the pinned one.
    bool ValidateCertificate(std::span<const std::uint8_t> certificateData) const;

    /// The same check on a parsed certificate (the TLS handshake's leaf).
    bool validate(const X509* certificate) const;

    /// Makes every TLS connection of `easy` use this check. The instance must outlive the transfer.
    CURLcode attachTo(CURL* easy) const;

    /// The certificate's public key bits as lower-case hexadecimal; empty when it has none.
    static std::string publicKeyHex(const X509* certificate);

    /// The issuer's distinguished name in one line (RFC 2253 form).
    static std::string issuerName(const X509* certificate);

private:
    std::string pinned_;
};

} // namespace ludo::session
