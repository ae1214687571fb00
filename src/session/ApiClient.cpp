// Sections: transfer plumbing · hashed requests · plain requests · pictures · helpers.
#include "session/ApiClient.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <regex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

// Picture reduction only; decoding lives in the engine's ImageDecoder.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "model/Encrypt.hpp"

namespace ludo::session {

using engine::Log;
using engine::Sprite;
using engine::SpritePtr;

namespace {

constexpr const char* kWebProtocols = "http,https";
constexpr std::size_t kLoggedBodyChars = 512;

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "image/PNG; charset=x" -> "image/png".
std::string mediaType(std::string_view contentType) {
    const auto semicolon = contentType.find(';');
    std::string_view type = contentType.substr(0, semicolon);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front())))
        type.remove_prefix(1);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
        type.remove_suffix(1);
    return lowerCase(type);
}

std::string clipped(std::string_view text) {
    if (text.size() <= kLoggedBodyChars) return std::string(text);
    return std::string(text.substr(0, kLoggedBodyChars)) + "...";
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Adds the operator's development authority to the plain requests' trust store, next to the system's.
CURLcode addExtraAuthority(CURL*, void* sslCtx, void* userptr) {
    const char* path = static_cast<const char*>(userptr);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    if (!store || X509_STORE_load_file(store, path) != 1) {
        ERR_clear_error();
        Log::warn("The extra certificate authority (ca_file {}) could not be loaded", path);
    }
    return CURLE_OK;
}

size_t writeBody(char* data, size_t size, size_t count, void* user);
size_t readHeader(char* data, size_t size, size_t count, void* user);

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Transfer plumbing

struct ApiClient::Outcome {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string statusLine;
    std::string contentType;
    std::string body;
    std::string error; ///< libcurl's text for a failed transfer

    bool networkFailed() const { return code != CURLE_OK; }
    bool httpFailed() const { return code == CURLE_OK && status >= 400; }
    std::string httpErrorText() const {
        return statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine;
    }
};

struct ApiClient::Transfer {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    CURLcode setup = CURLE_OK; ///< first option that could not be set
    std::string address;       ///< without the query, for log lines
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string postFields;
    std::string body;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::function<void(const Outcome&)> done;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
    }

    template <class V> void set(CURLoption option, V value) {
        if (!easy || setup != CURLE_OK) return;
        setup = curl_easy_setopt(easy, option, value);
    }
    void addHeader(const std::string& line) {
        if (setup != CURLE_OK) return;
        if (curl_slist* grown = curl_slist_append(headers, line.c_str())) {
            headers = grown;
        } else {
            setup = CURLE_OUT_OF_MEMORY;
        }
    }
    std::string escaped(const std::string& text) {
        if (!easy || setup != CURLE_OK) return {};
        char* e = curl_easy_escape(easy, text.data(), static_cast<int>(text.size()));
        if (!e) {
            setup = CURLE_OUT_OF_MEMORY;
            return {};
        }
        std::string out(e);
        curl_free(e);
        return out;
    }
    curl_mimepart* addPart(const std::string& name, std::span<const std::uint8_t> bytes) {
        if (!easy || setup != CURLE_OK) return nullptr;
        if (!mime) mime = curl_mime_init(easy);
        curl_mimepart* part = mime ? curl_mime_addpart(mime) : nullptr;
        CURLcode rc = part ? curl_mime_name(part, name.c_str()) : CURLE_OUT_OF_MEMORY;
        if (rc == CURLE_OK)
            rc = curl_mime_data(part, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (rc != CURLE_OK) setup = rc;
        return rc == CURLE_OK ? part : nullptr;
    }
    void addTextPart(const std::string& name, const std::string& value) {
        addPart(name, {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
    }
    void addFilePart(const std::string& name, std::span<const std::uint8_t> bytes, const char* fileName,
                     const char* type) {
        curl_mimepart* part = addPart(name, bytes);
        if (!part) return;
        CURLcode rc = curl_mime_filename(part, fileName);
        if (rc == CURLE_OK) rc = curl_mime_type(part, type);
        if (rc != CURLE_OK) setup = rc;
    }
};

namespace {

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto& body = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Returning less than given ends the transfer with a write error.
    if (body.size() + bytes > ApiClient::kMaxBodyBytes) return 0;
    try {
        body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

size_t readHeader(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        try {
            *static_cast<std::string*>(user) = std::string(line); // the last answer's status line wins
        } catch (...) {
            return 0;
        }
    }
    return bytes;
}

} // namespace

ApiClient::ApiClient(ApiSettings settings) : settings_(std::move(settings)) {
    initCurlOnce();
    hashedMulti_ = curl_multi_init();
    plainMulti_ = curl_multi_init();
    if (!hashedMulti_ || !plainMulti_) Log::error("HTTP client could not be set up; requests will fail");
    if (hasLineBreak(settings_.authorizationToken)) {
        Log::error("The authorization_token setting holds a line break; the plain requests go without it");
        settings_.authorizationToken.clear();
    }
    // No pin is no warning here: the settings loader has said so once, naming its file.
}

ApiClient::~ApiClient() {
    for (auto& [easy, transfer] : transfers_)
        curl_multi_remove_handle(transfer->multi, easy);
    transfers_.clear();
    failedToStart_.clear();
    if (hashedMulti_) curl_multi_cleanup(hashedMulti_);
    if (plainMulti_) curl_multi_cleanup(plainMulti_);
}

void ApiClient::setAccessTokenSource(AccessTokenSource source) {
    accessToken_ = std::move(source);
}

void ApiClient::setUploadImageDone(TextAction done) {
    uploadImageDone_ = std::move(done);
}

std::size_t ApiClient::inFlight() const {
    return transfers_.size() + failedToStart_.size();
}

const CertPublicKey& ApiClient::certificateCheck() {
    if (!certificate_) certificate_ = std::make_unique<CertPublicKey>(settings_.pinnedPublicKey);
    return *certificate_;
}

std::unique_ptr<ApiClient::Transfer> ApiClient::newTransfer(const std::string& url, Family family) {
    auto t = std::make_unique<Transfer>();
    t->address = redactUrl(url);
    t->multi = family == Family::Hashed ? hashedMulti_ : plainMulti_;
    t->easy = curl_easy_init();
    if (!t->easy) return t;
    t->set(CURLOPT_URL, url.c_str());
    t->set(CURLOPT_PRIVATE, static_cast<void*>(t.get()));
    t->set(CURLOPT_ERRORBUFFER, t->errorBuffer);
    t->set(CURLOPT_WRITEFUNCTION, &writeBody);
    t->set(CURLOPT_WRITEDATA, static_cast<void*>(&t->body));
    t->set(CURLOPT_HEADERFUNCTION, &readHeader);
    t->set(CURLOPT_HEADERDATA, static_cast<void*>(&t->statusLine));
    t->set(CURLOPT_NOSIGNAL, 1L);
    // Addresses partly come from other players' profiles: never anything but the web.
    t->set(CURLOPT_PROTOCOLS_STR, kWebProtocols);
    t->set(CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    t->set(CURLOPT_FOLLOWLOCATION, 1L);
    t->set(CURLOPT_MAXREDIRS, 10L);
    t->set(CURLOPT_ACCEPT_ENCODING, "");
    if (family == Family::Hashed && !settings_.pinnedPublicKey.empty()) {
        if (t->setup == CURLE_OK) t->setup = certificateCheck().attachTo(t->easy);
    } else {
        t->set(CURLOPT_SSL_VERIFYPEER, 1L);
        t->set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings_.caFile.empty()) {
            t->set(CURLOPT_SSL_CTX_FUNCTION, &addExtraAuthority);
            t->set(CURLOPT_SSL_CTX_DATA, static_cast<const void*>(settings_.caFile.c_str()));
        }
    }
    return t;
}

void ApiClient::start(std::unique_ptr<Transfer> transfer) {
    if (transfer->headers) transfer->set(CURLOPT_HTTPHEADER, transfer->headers);
    if (transfer->mime) transfer->set(CURLOPT_MIMEPOST, transfer->mime);
    if (!transfer->easy || transfer->setup != CURLE_OK || !transfer->multi ||
        curl_multi_add_handle(transfer->multi, transfer->easy) != CURLM_OK) {
        failedToStart_.push_back(std::move(transfer));
        return;
    }
    CURL* easy = transfer->easy;
    transfers_.emplace(easy, std::move(transfer));
}

void ApiClient::collect(CURLM* multi, std::vector<std::pair<CURL*, CURLcode>>& done) {
    if (!multi) return;
    int running = 0;
    const CURLMcode rc = curl_multi_perform(multi, &running);
    if (rc != CURLM_OK) Log::error("HTTP transfers could not advance: {}", curl_multi_strerror(rc));
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
    }
}

void ApiClient::pump() {
    if (pumping_) {
        Log::warn("ApiClient::pump called from one of its own callbacks; ignored");
        return;
    }
    pumping_ = true;
    struct Reentry {
        bool& flag;
        ~Reentry() { flag = false; }
    } reentry{pumping_};
    try {
        std::vector<std::pair<CURL*, CURLcode>> done;
        collect(hashedMulti_, done);
        collect(plainMulti_, done);
        std::vector<std::unique_ptr<Transfer>> stillborn;
        stillborn.swap(failedToStart_);
        // Callbacks may start new transfers; those begin moving on the next pump.
        for (auto& t : stillborn) {
            const CURLcode code = t->setup != CURLE_OK ? t->setup : CURLE_FAILED_INIT;
            finish(std::move(t), code);
        }
        for (auto [easy, code] : done) {
            auto it = transfers_.find(easy);
            if (it == transfers_.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers_.erase(it);
            curl_multi_remove_handle(t->multi, easy);
            finish(std::move(t), code);
        }
    } catch (const std::exception& e) {
        Log::error("HTTP transfers could not be delivered: {}", e.what());
    }
}

void ApiClient::finish(std::unique_ptr<Transfer> t, CURLcode code) {
    Outcome o;
    o.code = code;
    if (t->easy) {
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &o.status);
        char* type = nullptr;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            o.contentType = type;
    }
    o.statusLine = std::move(t->statusLine);
    o.body = std::move(t->body);
    if (code != CURLE_OK)
        o.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(code);
    if (!t->done) return;
    try {
        t->done(o);
    } catch (const std::exception& e) {
        Log::error("HTTP callback for {} failed: {}", t->address, e.what());
    } catch (...) {
        Log::error("HTTP callback for {} failed", t->address);
    }
}

// ---------------------------------------------------------------------------------------------------
// Hashed requests

std::string ApiClient::getHeaderKey(const FormFields& dicData) const {
    std::string s = settings_.requestHashKey;
    for (const auto& [key, value] : dicData)
        s += "&" + key + "=" + value;
    using LudoGame::Encrypt;
    return Encrypt::sha256_hash(settings_.requestHashKey + Encrypt::sha256_hash(s));
}

ApiClient::FormFields ApiClient::queryFields(std::string_view url) {
    FormFields fields;
    const auto question = url.find('?');
    if (question == std::string_view::npos) return fields;
    try {
        static const std::regex field("([^?=&]+)(=([^&]*))?");
        const std::string query(url.substr(question));
        for (std::sregex_iterator it(query.begin(), query.end(), field), end; it != end; ++it) {
            fields[(*it)[1].str()] = (*it)[3].matched ? (*it)[3].str() : std::string{};
        }
    } catch (const std::exception& e) {
        Log::error("Query of {} could not be read: {}", redactUrl(url), e.what());
    }
    return fields;
}

curl_slist* ApiClient::hashedHeaders(const FormFields& fields) const {
    const std::string hash = getHeaderKey(fields);
    curl_slist* list = nullptr;
    for (const std::string& line :
         {std::string("Content-Type: application/x-www-form-urlencoded"), "Token-Hash: " + hash,
          "Authorization: " + hash, std::string("Expect:")}) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return list;
}

void ApiClient::wsPost(const std::string& url, const FormFields& data, TextAction action,
                       TextAction errorAction) {
    wsPostInOrder(url, OrderedFormFields(data.begin(), data.end()), std::move(action),
                  std::move(errorAction));
}

void ApiClient::wsPostInOrder(const std::string& url, const OrderedFormFields& data, TextAction action,
                              TextAction errorAction) {
    auto t = newTransfer(url, Family::Hashed);
    for (const auto& [key, value] : data) {
        if (!t->postFields.empty()) t->postFields += '&';
        t->postFields += t->escaped(key) + "=" + t->escaped(value);
    }
    t->set(CURLOPT_POST, 1L);
    t->set(CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postFields.size()));
    t->set(CURLOPT_POSTFIELDS, t->postFields.c_str());
    t->headers = hashedHeaders(FormFields(data.begin(), data.end()));
    if (!t->headers && t->setup == CURLE_OK) t->setup = CURLE_OUT_OF_MEMORY;
    t->done = [action = std::move(action), errorAction = std::move(errorAction)](const Outcome& o) {
        if (o.networkFailed() || o.httpFailed()) {
            const std::string text =
                o.networkFailed() ? "Error: " + o.error : "HTTP Error: " + o.httpErrorText();
            Log::error("{}", text);
            if (errorAction) errorAction(text);
            return;
        }
        if (action) action(o.body);
    };
    start(std::move(t));
}

void ApiClient::wsGet(const std::string& url, TextAction action, TextAction errorAction) {
    auto t = newTransfer(url, Family::Hashed);
    t->set(CURLOPT_HTTPGET, 1L);
    t->headers = hashedHeaders(queryFields(url));
    if (!t->headers && t->setup == CURLE_OK) t->setup = CURLE_OUT_OF_MEMORY;
    t->done = [action = std::move(action), errorAction = std::move(errorAction)](const Outcome& o) {
        if (o.networkFailed() || o.httpFailed()) {
            if (errorAction)
                errorAction(o.networkFailed() ? "Error: " + o.error : "HTTP Error: " + o.httpErrorText());
            return;
        }
        if (action) action(o.body);
    };
    start(std::move(t));
}

// ---------------------------------------------------------------------------------------------------
// Plain requests

curl_slist* ApiClient::plainHeaders(bool formContentType) const {
    curl_slist* list = nullptr;
    std::vector<std::string> lines;
    if (formContentType) lines.emplace_back("Content-Type: application/x-www-form-urlencoded");
    lines.push_back("Authorization: " + settings_.authorizationToken);
    lines.emplace_back("Expect:");
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return list;
}

void ApiClient::wsGetQuill(const std::string& url, OptionalTextAction action) {
    auto t = newTransfer(url, Family::Plain);
    t->set(CURLOPT_HTTPGET, 1L);
    t->headers = plainHeaders(true);
    if (!t->headers && t->setup == CURLE_OK) t->setup = CURLE_OUT_OF_MEMORY;
    t->done = [action = std::move(action), address = t->address](const Outcome& o) {
        if (o.networkFailed()) {
            Log::error("Request to {} failed: {}", address, o.error);
            if (action) action(std::nullopt);
            return;
        }
        if (action) action(o.body);
    };
    start(std::move(t));
}

void ApiClient::wsPost(const std::string& url, const FormFields& data,
                       std::optional<std::vector<std::uint8_t>> fileBytes, OptionalTextAction action) {
    auto t = newTransfer(url, Family::Plain);
    if (fileBytes) t->addFilePart("file", *fileBytes, "1.png", "multipart/form-data");
    for (const auto& [key, value] : data)
        t->addTextPart(key, value);
    if (!t->mime && t->easy) t->mime = curl_mime_init(t->easy); // still a multipart POST, with no parts
    t->headers = plainHeaders(false);
    if (!t->headers && t->setup == CURLE_OK) t->setup = CURLE_OUT_OF_MEMORY;
    t->done = [action = std::move(action), address = t->address](const Outcome& o) {
        if (o.networkFailed()) {
            Log::error("Upload to {} failed: {}", address, o.error);
            if (action) action(std::nullopt);
            return;
        }
        if (o.status != 200) {
            Log::error("Upload to {} answered {}: {}", address, o.status, clipped(o.body));
            if (action) action(std::nullopt);
            return;
        }
        if (action) action(o.body);
    };
    start(std::move(t));
}

void ApiClient::UploadFileByte(const std::string& url, std::vector<std::uint8_t> fileBytes) {
    auto t = newTransfer(url, Family::Plain);
    t->addTextPart("token", accessToken_ ? accessToken_() : std::string{});
    t->addFilePart("file", fileBytes, "1.jpg", "multipart/form-data");
    t->headers = plainHeaders(false);
    if (!t->headers && t->setup == CURLE_OK) t->setup = CURLE_OUT_OF_MEMORY;
    t->done = [this, address = t->address](const Outcome& o) {
        const std::string error = o.networkFailed() ? o.error : o.httpFailed() ? o.httpErrorText() : "";
        Log::info("Picture upload: status {} address {} error '{}' method POST", o.status, address, error);
        if (!error.empty()) {
            Log::warn("Error during upload: {}", error);
            if (uploadImageDone_) uploadImageDone_(error);
            return;
        }
        if (uploadImageDone_) uploadImageDone_(o.body);
    };
    start(std::move(t));
}

// ---------------------------------------------------------------------------------------------------
// Pictures

SpritePtr ApiClient::decodePicture(std::span<const std::uint8_t> bytes, std::string label, int sideLimit) {
    SpritePtr decoded = engine::ImageDecoder::decode(bytes, std::move(label), sideLimit);
    if (!decoded) return nullptr;
    auto sprite = std::make_shared<Sprite>(*decoded);
    sprite->pivot = {0.5f, 0.5f};
    sprite->pixelsPerUnit = kPixelsPerUnit;
    return sprite;
}

void ApiClient::loadImage(const std::string& url, ImageTarget image, SpriteAction action) {
    auto t = newTransfer(url, Family::Plain);
    t->set(CURLOPT_HTTPGET, 1L);
    t->done = [image = std::move(image), action = std::move(action), address = t->address](const Outcome& o) {
        if (o.networkFailed()) {
            Log::error("Error Downloading={}", o.error);
            if (action) action(nullptr);
            return;
        }
        if (o.status != 200) {
            if (action) action(nullptr);
            return;
        }
        const std::string type = mediaType(o.contentType);
        if (type != "image/png" && type != "image/jpeg") {
            Log::warn("Picture at {} is '{}', not PNG or JPEG; not shown", address, type);
            if (action) action(nullptr);
            return;
        }
        SpritePtr sprite =
            decodePicture({reinterpret_cast<const std::uint8_t*>(o.body.data()), o.body.size()}, address);
        if (!sprite) { // the decoder has logged why
            if (action) action(nullptr);
            return;
        }
        if (image) image(sprite);
        if (action) action(sprite);
    };
    start(std::move(t));
}

namespace {

// "https://host:port" of an address; empty when it has no scheme.
std::string_view originOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    return url.substr(0, url.find('/', scheme + 3));
}

} // namespace

void ApiClient::loadOwnImage(const std::string& url, const std::string& accessToken, ImageTarget image,
                             SpriteAction action) {
    const std::string_view origin = originOf(settings_.apiBaseUrl);
    // The token goes to the operator's API and nowhere else.
    if (origin.empty() || originOf(url) != origin) {
        Log::warn("Private picture at {} is not on the API's address; not fetched", redactUrl(url));
        if (action) action(nullptr);
        return;
    }
    auto t = newTransfer(url, Family::Plain);
    t->set(CURLOPT_HTTPGET, 1L);
    t->headers = plainHeaders(false);
    if (!t->headers && t->setup == CURLE_OK) t->setup = CURLE_OUT_OF_MEMORY;
    t->addHeader("Token: " + accessToken);
    t->done = [image = std::move(image), action = std::move(action), address = t->address](const Outcome& o) {
        if (o.networkFailed() || o.status != 200) {
            Log::warn("Private picture at {} not loaded (status {})", address, o.status);
            if (action) action(nullptr);
            return;
        }
        const std::string type = mediaType(o.contentType);
        SpritePtr sprite =
            type == "image/png" || type == "image/jpeg"
                ? decodePicture({reinterpret_cast<const std::uint8_t*>(o.body.data()), o.body.size()},
                                address)
                : nullptr;
        if (!sprite) {
            Log::warn("Private picture at {} is no PNG or JPEG picture; not shown", address);
            if (action) action(nullptr);
            return;
        }
        if (image) image(sprite);
        if (action) action(sprite);
    };
    start(std::move(t));
}

std::optional<std::vector<std::uint8_t>> ApiClient::readLocalFile(const std::string& path) {
    // The callers log the one failure line; no reason is added here.
    if (path.empty() || path.find("://") != std::string::npos) return std::nullopt;
    // Checked before opening (opening a device can have effects) and again on the open descriptor.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= kMaxBodyBytes) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == buffer.size()) bytes = std::move(buffer);
    }
    ::close(fd);
    return bytes;
}

SpritePtr ApiClient::loadLocalPicture(const std::string& path) {
    const auto bytes = readLocalFile(path);
    if (!bytes) return nullptr;
    // The player's own photo (a camera's is larger than any screen) is cropped and scaled after this.
    return decodePicture(*bytes, getFilenameFromPath(path), engine::ImageDecoder::maxSide);
}

void ApiClient::loadImageFromFile(const std::string& path, const ImageTarget& output) {
    const std::string address = "file://" + path;
    Log::info("LoadImage path={}", path);
    SpritePtr sprite = loadLocalPicture(path);
    if (!sprite) {
        Log::error("Failed to load texture url:{}", address);
        return;
    }
    if (output) output(sprite);
    Log::info("Loading texture url:{}", address);
}

void ApiClient::cropImageFile(const std::string& path, std::int32_t maxWidth, TextureAction action) {
    const std::string address = "file://" + path;
    SpritePtr picture = loadLocalPicture(path);
    if (!picture) {
        Log::error("Failed to load texture url:{}", address);
        return;
    }
    Log::info("Picture for upload: width {} height {}", picture->width, picture->height);
    if (maxWidth <= 0 || (picture->width < maxWidth && picture->height < maxWidth)) {
        if (action) action(picture);
        return;
    }
    // Reduced before upload: a camera photo is many times the size the server keeps, and sending it
    // whole costs the player's data and time for nothing.
    const double factor = static_cast<double>(maxWidth) / std::max(picture->width, picture->height);
    const int width = std::max(1, static_cast<int>(std::lround(picture->width * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(picture->height * factor)));
    Log::info("Picture for upload scaled: width {} height {}", width, height);
    if (width == picture->width && height == picture->height) {
        if (action) action(picture);
        return;
    }
    auto reduced = std::make_shared<Sprite>(*picture);
    reduced->width = width;
    reduced->height = height;
    reduced->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (!stbir_resize_uint8_srgb(picture->rgba.data(), picture->width, picture->height, 0,
                                 reduced->rgba.data(), width, height, 0, 4, 3, 0)) {
        Log::warn("Picture {} could not be reduced; uploading it as it is", getFilenameFromPath(path));
        if (action) action(picture);
        return;
    }
    if (action) action(reduced);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

std::string ApiClient::getFilenameFromPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ApiClient::redactUrl(std::string_view url) {
    const auto end = url.find_first_of("?#");
    std::string_view kept = url.substr(0, end);
    // Drop credentials written into the address ("https://user:pass@host/").
    const auto scheme = kept.find("://");
    if (scheme != std::string_view::npos) {
        const auto hostStart = scheme + 3;
        const auto hostEnd = kept.find('/', hostStart);
        const auto at = kept.substr(hostStart, hostEnd - hostStart).rfind('@');
        if (at != std::string_view::npos)
            return std::string(kept.substr(0, hostStart)) + std::string(kept.substr(hostStart + at + 1));
    }
    return std::string(kept);
}

} // namespace ludo::session
