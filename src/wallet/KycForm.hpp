// What the two KYC forms share: trimming, the load of the operator's record, the photo pick and the
// submission with its answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "engine/core/Component.hpp"
#include "engine/resources/Sprite.hpp"
#include "session/ServerManager.hpp"

namespace ludo::engine {
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::wallet::kyc {

inline constexpr const char* submitFailedText = "Your details could not be sent. Please try again.";

std::string trimmed(std::string_view s);

/// Posts the load form (the stored access token) to `url`; on the answer hides the loader and calls
/// `first` with the first element of the answer's `data` array, or none. Nothing reaches a form that
/// is gone or hidden, or after sign-out.
void load(engine::Component& form, const std::string& url,
          std::function<void(const boost::json::value* first)> first);

/// Opens the picker for a form photo. A file that is a picture of at most 4 MB becomes the new local
/// path (shown in `image`); a failure reason goes to `remark`; a ready texture is shown. A form that
/// is gone or hidden when the answer comes hears nothing.
void pickPhoto(engine::Component& form, std::function<void(const std::string& path)> picked,
               std::function<void(const std::string& reason)> failed,
               std::function<void(engine::SpritePtr)> texture);

/// The multipart submission with the photo (when a new one was picked): shows the loader, then on the
/// answer hides it and shows the message; `accepted` runs when the operator took it.
void submit(engine::Component& form, const std::string& url, const session::ServerManager::FormFields& fields,
            const std::optional<std::string>& photoPath, std::function<void()> accepted);

} // namespace ludo::wallet::kyc
