// ApiClient: the HTTP API client of the session hub.
//
// Transfers run on libcurl multi handles that pump() drives once per frame without waiting; several may
// be in flight and each ends in its callback on the main thread, inside pump(), in the frame the
// transfer ends. Two families:
//   - hashed requests (wsPost with an error callback, wsGet): the request hash of their fields in
//     "Token-Hash" and "Authorization", and the server trusted by its pinned key (CertPublicKey), or,
//     when no key is pinned, by the same certificate checks as the plain requests;
//   - plain requests (wsGetQuill, multipart wsPost, UploadFileByte, loadImage): the usual certificate
//     checks (plus the optional extra authority of the settings) and the fixed authorisation token.
// Only http and https addresses are fetched. Secrets never reach the log, and addresses are logged
// without their query (which may carry a key).
//
// The hub owns one instance for the whole run and must not destroy it from inside one of its callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Sprite.hpp"
#include "session/CertPublicKey.hpp"

namespace ludo::session {

/// Deployment settings of the API client; every value comes from the config file.
struct ApiSettings {
    std::string apiBaseUrl;             ///< api_base_url, ends with "/"
    std::string apiBaseUrlForLudoQuill; ///< api_base_url_quill, ends with "/"
    std::string authorizationToken;     ///< authorization_token: the plain requests' fixed token
    std::string requestHashKey;         ///< request_hash_key: the key of the request hash
    std::string pinnedPublicKey;        ///< pinned_public_key: the API certificate's key, lower-case hex;
                                        ///< empty: no pin, the certificate authorities decide
    std::string caFile;                 ///< ca_file: optional extra authority of the plain requests
};

class ApiClient {
public:
    using FormFields = std::map<std::string, std::string>;
    using TextAction = std::function<void(const std::string&)>;
    using OptionalTextAction = std::function<void(std::optional<std::string>)>;
    /// Receives a loaded picture, or nullptr when there is none.
    using SpriteAction = std::function<void(engine::SpritePtr)>;
    /// A picture widget as the client sees it: shows the sprite it is given.
    using ImageTarget = std::function<void(engine::SpritePtr)>;
    /// Receives decoded pixels (width, height, RGBA) of a local picture.
    using TextureAction = std::function<void(engine::SpritePtr)>;
    /// The stored access token, read when an upload starts.
    using AccessTokenSource = std::function<std::string()>;

    /// Largest answer kept in memory; a longer one ends the transfer as an error.
    static constexpr std::size_t kMaxBodyBytes = 32u << 20;
    static constexpr float kPixelsPerUnit = 10.0f;

    explicit ApiClient(ApiSettings settings);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    /// Where UploadFileByte reads the "token" field from.
    void setAccessTokenSource(AccessTokenSource source);
    /// Called with the upload's answer or error text (the hub raises UploadImageDoneEventer from it).
    void setUploadImageDone(TextAction done);

    /// Advances every transfer without waiting and runs the callbacks of those that ended.
    void pump();
    /// Transfers started and not yet delivered.
    std::size_t inFlight() const;

    /// Hashed POST of a URL-encoded form; action(body) or errorAction("HTTP Error: ..."/"Error: ...").
    void wsPost(const std::string& url, const FormFields& data, TextAction action, TextAction errorAction);
    /// Form fields in the order they are to be sent.
    using OrderedFormFields = std::vector<std::pair<std::string, std::string>>;
    /// The same hashed POST with the body's fields in the given order (the hash still takes them by key).
    void wsPostInOrder(const std::string& url, const OrderedFormFields& data, TextAction action,
                       TextAction errorAction);
    /// Hashed GET; the hash covers the query fields of `url`.
    void wsGet(const std::string& url, TextAction action, TextAction errorAction);
    /// Plain GET; action(body) for any answer (error statuses included), action(nullopt) on a network
    /// failure.
    void wsGetQuill(const std::string& url, OptionalTextAction action);
    /// Plain multipart POST; action(body) on status 200, otherwise action(nullopt).
    void wsPost(const std::string& url, const FormFields& data,
                std::optional<std::vector<std::uint8_t>> fileBytes, OptionalTextAction action);
    /// Uploads the profile picture (JPEG bytes) to `url` with the stored access token.
    void UploadFileByte(const std::string& url, std::vector<std::uint8_t> fileBytes);
    /// The request hash of `dicData`.
    std::string getHeaderKey(const FormFields& dicData) const;

    /// Downloads a PNG or JPEG picture; shows it in `image` and calls action(sprite), or action(nullptr).
    void loadImage(const std::string& url, ImageTarget image, SpriteAction action);
    /// The same for a picture only its owner may see (a KYC photo): sent with the plain requests'
    /// authorisation and the player's access token, and only to the API's own origin; any other
    /// address gives action(nullptr) and nothing is sent.
    void loadOwnImage(const std::string& url, const std::string& accessToken, ImageTarget image,
                      SpriteAction action);
    /// Shows a regular local picture file in `output`; anything else leaves `output` untouched.
    void loadImageFromFile(const std::string& path, const ImageTarget& output);
    /// Loads a local picture for upload, reduced so that its larger side is at most `maxWidth`.
    void cropImageFile(const std::string& path, std::int32_t maxWidth, TextureAction action);
    /// The file-name part of `path` (after the last "/").
    static std::string getFilenameFromPath(const std::string& path);

    /// The fields the hashed GET hashes: every key[=value] of the query (the last of a repeated key).
    static FormFields queryFields(std::string_view url);
    /// Decodes PNG or JPEG bytes into a sprite (pivot at the centre, 10 pixels per unit); nullptr if not,
    /// or if a side is above `sideLimit` (pictures from the network; the player's own files pass more).
    static engine::SpritePtr decodePicture(std::span<const std::uint8_t> bytes, std::string label,
                                           int sideLimit = engine::ImageDecoder::maxNetworkSide);
    /// `url` without its query and fragment, for log lines.
    static std::string redactUrl(std::string_view url);

private:
    struct Transfer;
    struct Outcome;
    enum class Family { Hashed, Plain };

    std::unique_ptr<Transfer> newTransfer(const std::string& url, Family family);
    void start(std::unique_ptr<Transfer> transfer);
    void finish(std::unique_ptr<Transfer> transfer, CURLcode code);
    void collect(CURLM* multi, std::vector<std::pair<CURL*, CURLcode>>& done);
    const CertPublicKey& certificateCheck();
    curl_slist* hashedHeaders(const FormFields& fields) const;
    curl_slist* plainHeaders(bool formContentType) const;
    static std::optional<std::vector<std::uint8_t>> readLocalFile(const std::string& path);
    static engine::SpritePtr loadLocalPicture(const std::string& path);

    ApiSettings settings_;
    std::unique_ptr<CertPublicKey> certificate_; // made on the first hashed request
    AccessTokenSource accessToken_;
    TextAction uploadImageDone_;
    // Pinned connections never mix with plain ones: each family keeps its own connection pool.
    CURLM* hashedMulti_ = nullptr;
    CURLM* plainMulti_ = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::vector<std::unique_ptr<Transfer>> failedToStart_; // delivered as errors on the next pump
    bool pumping_ = false;
};

} // namespace ludo::session
