// TlsIdentity: the HTTP API's key and self-signed certificate, loaded from a folder or made there on
// first start, and the certificate's public key in the client's pin form (the key's bit string as
// lower-case hex).
#pragma once

#include <filesystem>
#include <string>

namespace ludo::server {

class TlsIdentity {
public:
    /// Loads `dir`/cert.pem and `dir`/key.pem, or writes a new P-256 key and a ten-year self-signed
    /// certificate for 127.0.0.1 and localhost there when either is missing. Throws on failure.
    static TlsIdentity loadOrCreate(const std::filesystem::path& dir);

    const std::filesystem::path& certFile() const { return certFile_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }
    /// The value of the client's pinned_public_key setting for this certificate.
    const std::string& pin() const { return pin_; }
    bool created() const { return created_; }

private:
    std::filesystem::path certFile_, keyFile_;
    std::string pin_;
    bool created_ = false;
};

} // namespace ludo::server
