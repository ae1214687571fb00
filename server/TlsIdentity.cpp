/*
 * Gives the server a key and certificate on disk and derives the pin from the certificate file.
 * When either file is absent, a new pair is built in memory, signed and written, key first. The
 * pin is then read back from disk in both cases, so it describes the stored certificate. A failed
 * step throws, and the owning pointers release what was acquired.
 */
#include "server/TlsIdentity.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

namespace ludo::server {
namespace {

// unique_ptr skips its deleter when null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void fail(const std::string& what) {
    throw std::runtime_error("TLS identity: " + what);
}

// The certificate is passed as both issuer and subject because it signs itself. The "hash" value
// is computed from the subject's public key, so the key must be set before this is called.
// X509_add_ext stores a copy, which is why the extension is freed here.
void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || !X509_add_ext(cert, ext, -1)) fail("cannot add a certificate extension");
    X509_EXTENSION_free(ext);
}

void create(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) fail("cannot make a key");
    Cert cert(X509_new(), &X509_free);
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // A random serial (positive: top bit clear), so that two pairs made anywhere never share one.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) fail("no random serial");
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour in the past keeps the certificate valid for a peer whose clock runs
    // slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("ludo-server development"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field and extension set above.
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) fail("cannot sign the certificate");

    const auto oldMask = ::umask(077); // the key is readable by its owner only
    // The file mode is fixed when fopen creates the file, so the old mask can return before the
    // key is written.
    File kf(std::fopen(keyFile.c_str(), "wb"));
    ::umask(oldMask);
    if (!kf || !PEM_write_PrivateKey(kf.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        fail("cannot write " + keyFile.string());
    File cf(std::fopen(certFile.c_str(), "wb"));
    if (!cf || !PEM_write_X509(cf.get(), cert.get())) fail("cannot write " + certFile.string());
}

std::string pinOf(const std::filesystem::path& certFile) {
    File f(std::fopen(certFile.c_str(), "rb"));
    if (!f) fail("cannot read " + certFile.string());
    Cert cert(PEM_read_X509(f.get(), nullptr, nullptr, nullptr), &X509_free);
    if (!cert) fail(certFile.string() + " is not a PEM certificate");
    // For a P-256 key these are the bytes of the curve point, without the algorithm header around
    // them. Each byte gives two digits, high half first: 0x4f becomes "4f".
    const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(cert.get());
    if (!bits) fail("certificate without a public key");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    const unsigned char* data = ASN1_STRING_get0_data(bits);
    for (int i = 0; i < ASN1_STRING_length(bits); ++i) {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 0x0f]);
    }
    return hex;
}

} // namespace

TlsIdentity TlsIdentity::loadOrCreate(const std::filesystem::path& dir) {
    TlsIdentity id;
    id.certFile_ = dir / "cert.pem";
    id.keyFile_ = dir / "key.pem";
    std::error_code ec;
    // One missing file replaces both, since a key and certificate from different pairs would not
    // match; the pin then changes too. With `ec`, a lookup error counts as missing, and a folder
    // that cannot be made shows up when create() opens the key file.
    if (!std::filesystem::exists(id.certFile_, ec) || !std::filesystem::exists(id.keyFile_, ec)) {
        std::filesystem::create_directories(dir, ec);
        create(id.certFile_, id.keyFile_);
        id.created_ = true;
    }
    id.pin_ = pinOf(id.certFile_);
    return id;
}

} // namespace ludo::server
