/*
 * Decides whether an API connection may go on by comparing the server's leaf key with one pinned
 * value. attachTo() registers installPinCheck() with libcurl, which runs it on the connection's
 * SSL_CTX; that puts verifyByPin() in place of OpenSSL's own verification, and the callback ends
 * in validate(). ValidateCertificate() reaches the same test from raw bytes. The instance travels
 * as a raw pointer through libcurl and OpenSSL.
 */
#include "session/CertPublicKey.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "engine/core/Log.hpp"

namespace ludo::session {
namespace {

using engine::Log;

// Replaces OpenSSL's chain verification for the connection: the pin is the trust decision.
int verifyByPin(X509_STORE_CTX* store, void* arg) {
    const auto* self = static_cast<const CertPublicKey*>(arg);
    const X509* leaf = X509_STORE_CTX_get0_cert(store);
    // A null instance or a missing leaf counts as a refusal, so ok is true only after a real
    // comparison.
    const bool ok = self && leaf && self->validate(leaf);
    X509_STORE_CTX_set_error(store, ok ? X509_V_OK : X509_V_ERR_APPLICATION_VERIFICATION);
    return ok ? 1 : 0;
}

CURLcode installPinCheck(CURL*, void* sslCtx, void* userptr) {
    auto* ctx = static_cast<SSL_CTX*>(sslCtx);
    // In client mode SSL_VERIFY_PEER makes a failed callback abort the handshake; with
    // SSL_VERIFY_NONE OpenSSL would carry on despite the 0.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ctx, &verifyByPin, userptr);
    return CURLE_OK;
}

} // namespace

CertPublicKey::CertPublicKey(std::string pinnedPublicKey) : pinned_(std::move(pinnedPublicKey)) {
    std::transform(pinned_.begin(), pinned_.end(), pinned_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

bool CertPublicKey::ValidateCertificate(std::span<const std::uint8_t> certificateData) const {
    // d2i_X509 advances the pointer it is given, hence this local copy.
    const unsigned char* p = certificateData.data();
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        d2i_X509(nullptr, &p, static_cast<long>(certificateData.size())), &X509_free);
    if (!cert) {
        Log::error("Server certificate could not be parsed; connection refused");
        return false;
    }
    return validate(cert.get());
}

bool CertPublicKey::validate(const X509* certificate) const {
    // Runs inside OpenSSL's handshake: nothing may throw out of here.
    try {
        Log::info("GetIssuerName={}", issuerName(certificate));
        const std::string key = publicKeyHex(certificate);
        // The emptiness test matters because publicKeyHex() returns an empty text for a
        // certificate without key bits, which would otherwise equal an empty pin.
        if (!pinned_.empty() && key == pinned_) return true;
        Log::error("Server certificate key does not match the pinned key; connection refused");
    } catch (...) {
    }
    return false;
}

// Stops at the first option that fails and returns its code. Options set before it stay on the
// handle, so start a transfer only after CURLE_OK.
CURLcode CertPublicKey::attachTo(CURL* easy) const {
    CURLcode rc = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &installPinCheck);
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, static_cast<const void*>(this));
    // A resumed session would skip the check, and so would a connection opened without it.
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    return rc;
}

std::string CertPublicKey::publicKeyHex(const X509* certificate) {
    if (!certificate) return {};
    const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(certificate);
    if (!bits) return {};
    const unsigned char* data = ASN1_STRING_get0_data(bits);
    const int length = ASN1_STRING_length(bits);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(static_cast<std::size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        // High half first: the byte 0x3a gives "3", then "a".
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 0x0f]);
    }
    return hex;
}

std::string CertPublicKey::issuerName(const X509* certificate) {
    if (!certificate) return {};
    const X509_NAME* name = X509_get_issuer_name(certificate);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!name || !bio) return {};
    if (X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253) < 0) return {};
    char* text = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminator and dies with bio, so
    // the text is copied by length.
    const long length = BIO_get_mem_data(bio.get(), &text);
    return length > 0 && text ? std::string(text, static_cast<std::size_t>(length)) : std::string{};
}

} // namespace ludo::session
