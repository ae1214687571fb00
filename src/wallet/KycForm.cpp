/*
 * Carries the server and photo work for forms such as the bank panel: loading a record, picking a
 * photo and submitting fields with an optional photo. Each call starts something that answers
 * later through a callback, so it keeps a weak reference to the form and tests it with alive()
 * before touching the form. load() and submit() show the loader while waiting and do nothing
 * without a ServerManager. The form's own code runs only inside the functions it passes in.
 */
#include "wallet/KycForm.hpp"

#include "account/AccountCommon.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/services/ImagePickerService.hpp"
#include "engine/services/Services.hpp"
#include "model/ApiBase.hpp"
#include "model/Application.hpp"
#include "model/RecordCodec.hpp"

namespace ludo::wallet::kyc {

namespace c = account::common;
using session::ServerManager;

namespace {

// Tested when an answer arrives, not when the request starts: the form may have been destroyed or
// hidden, or the user may be gone by then. Callers' functions may hold a plain pointer to the
// form, so calling them after it is destroyed would use freed memory.
bool alive(const engine::Weak<engine::Component>& form) {
    engine::Component* f = form.get();
    return f && f->gameObject().activeInHierarchy() && LudoGame::Application::user.has_value();
}

} // namespace

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text with nothing but blanks ends here; substr() would throw if given npos as its start.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    // For "  AB 12\n" first is 2 and last is 6, so 5 characters remain, "AB 12"; blanks inside are
    // kept.
    return std::string(s.substr(first, last - first + 1));
}

void load(engine::Component& form, const std::string& url,
          std::function<void(const boost::json::value*)> first) {
    if (!ServerManager::Instance) return;
    c::showLoader();
    engine::Weak<engine::Component> self(&form);
    ServerManager::Instance->wsPost(
        url, {{"token", c::accessToken()}},
        [self, first = std::move(first)](const std::string& body) {
            // Comes before the alive() test, so a form left meanwhile does not leave the loader on
            // screen.
            c::hideLoader();
            if (!alive(self)) return;
            auto answer = Ludo::model::RecordCodec::decode<Ludo::model::ApiBase>(body);
            // Stays null when the answer cannot be decoded, its data is no array or the array is
            // empty. Otherwise it points into answer, so the caller must copy what it needs before
            // returning.
            const boost::json::value* record = nullptr;
            if (answer && answer->data.is_array() && !answer->data.get_array().empty())
                record = &answer->data.get_array().front();
            first(record);
        },
        nullptr);
}

void pickPhoto(engine::Component& form, std::function<void(const std::string&)> picked,
               std::function<void(const std::string&)> failed,
               std::function<void(engine::SpritePtr)> texture) {
    engine::ImagePickRequest request;
    request.title = "Pick Image";
    request.outputName = "sPiker";
    request.maxSize = 1024;
    engine::Weak<engine::Component> self(&form);
    engine::Services::instance().imagePicker->pickImage(
        request, [self, picked = std::move(picked), failed = std::move(failed),
                  texture = std::move(texture)](const engine::ImagePickAnswer& a) {
            if (!alive(self)) return; // the form was left meanwhile: it has forgotten its photo
            switch (a.kind) {
            case engine::ImagePickAnswer::Kind::File: {
                // Checked now, so the player learns at once that the file will not do.
                c::PreparedPhoto photo = c::preparePhoto(a.file.string(), 0);
                if (photo.bytes.empty()) {
                    c::showMessage(photo.problem);
                    return;
                }
                // Reached only for a file that could be prepared; a rejected one leaves the form's
                // earlier choice as it was.
                picked(a.file.string());
                return;
            }
            case engine::ImagePickAnswer::Kind::Failure:
                failed(a.failure);
                return;
            case engine::ImagePickAnswer::Kind::Picture:
                // A picture comes without a file path, so it goes to its own function and not to
                // picked.
                texture(a.picture);
                return;
            }
        });
}

void submit(engine::Component& form, const std::string& url, const ServerManager::FormFields& fields,
            const std::optional<std::string>& photoPath, std::function<void()> accepted) {
    if (!ServerManager::Instance) return;
    // Stays empty when no photo was picked, so the fields go out without one.
    std::optional<std::vector<std::uint8_t>> bytes;
    if (photoPath && !trimmed(*photoPath).empty()) {
        // Prepared again from the path, since picking passes on no bytes. A problem ends the
        // submission before the loader is shown or anything is sent.
        c::PreparedPhoto photo = c::preparePhoto(*photoPath, 150);
        if (photo.bytes.empty()) {
            c::showMessage(photo.problem);
            return;
        }
        bytes = std::move(photo.bytes);
    }
    c::showLoader();
    engine::Weak<engine::Component> self(&form);
    ServerManager::Instance->wsPost(url, fields, std::move(bytes),
                                    [self, accepted = std::move(accepted)](std::optional<std::string> body) {
                                        c::hideLoader();
                                        if (!body) {
                                            // Saying nothing would leave the player believing it went.
                                            c::showMessage(submitFailedText);
                                            return;
                                        }
                                        auto answer =
                                            Ludo::model::RecordCodec::decode<Ludo::model::ApiBase>(*body);
                                        // A body arrived but is no readable reply, so it is
                                        // treated as a failed submission: the form keeps its
                                        // contents and its photo for another try.
                                        if (!answer) {
                                            engine::Log::warn("KYC submission answer is no API reply");
                                            c::showMessage(submitFailedText);
                                            return;
                                        }
                                        // The server's message is shown whether it accepted or
                                        // refused, even if the form is gone. accepted() also needs
                                        // a true status and a living form, because it changes that
                                        // form.
                                        c::showMessage(answer->message);
                                        if (answer->status && alive(self)) accepted();
                                    });
}

} // namespace ludo::wallet::kyc
