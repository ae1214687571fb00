// DeploymentSettings: where this build's operator lives and the keys it hands out, as read from the
// deployment file (or the built-in development values). A plain value the program fills at start and
// hands down to the hub; nothing here is ever logged, since several members are secrets.
#pragma once

#include <cstddef>
#include <string>

namespace ludo::session {

struct DeploymentSettings {
    std::string game_key;            ///< secret: the 27-character game-server payload key
    std::string api_base_url;        ///< ends with "/"
    std::string api_base_url_quill;  ///< ends with "/"
    std::string authorization_token; ///< secret: fixed token of the plain HTTP requests
    std::string request_hash_key;    ///< secret: key of the request hash
    std::string pinned_public_key;   ///< API certificate's public key, lower-case hex; empty: no pin,
                                     ///< the certificate authorities decide
    std::string api_key;             ///< secret: the key after "?key=" of the settings endpoints
    std::string store_url;
    std::string support_email;
    std::string site_url;
    bool cash_game = false;      ///< the real-money edition
    std::string social_password; ///< secret: placeholder password of social sign-ups
    std::string version;
    std::string ca_file; ///< optional extra certificate authority (the plain requests, and the hashed ones
                         ///< without a pin); empty: the system's authorities only
    // Sign-in in the desktop's browser (OAuth 2.0 with PKCE and a loopback redirect). Empty: that
    // provider's sign-in is unavailable.
    std::string google_client_id;
    std::string google_authorize_url;
    std::string google_token_url;
    std::string google_userinfo_url;
    std::string facebook_app_id;
    std::string facebook_authorize_url;
    std::string facebook_token_url;
    std::string facebook_graph_url; ///< the Graph service's address, ending with "/"
    // The advertising account: the application id, the device that gets test adverts, and the ad-unit
    // ids used until the operator's advert settings name others. Empty: none.
    std::string ad_app_id;
    std::string ad_test_device_id;
    std::string ad_banner_id;
    std::string ad_interstitial_id;
    std::string ad_rewarded_id;
    /// Largest game-server message once decompressed; a bigger one is dropped unread. The operator's
    /// frames are at most 64 KiB, so a few MiB is room for any real message and none for a gzip bomb.
    std::size_t max_message_bytes = 4u * 1024u * 1024u;
    /// The URL scheme of the game's links ("ludo" opens "ludo://open?ac=..."), lower case.
    std::string link_scheme = "ludo";
};

} // namespace ludo::session
