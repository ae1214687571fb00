/*
 * Connects the game's push, review, notification and sharing services to what a Linux desktop
 * offers. Push and review answer at once that they are unavailable, while notifications and
 * sharing make asynchronous D-Bus calls over the shared SessionBus. Each request is put in the
 * service record before it is tried. Sharing asks the desktop portal to compose an email and turns
 * to the clipboard when there is no bus or the portal gives an error.
 */
#include "frontend/desktop/DesktopPlatformServices.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "frontend/desktop/SessionBus.hpp"

namespace ludo::frontend::desktop {

using engine::Log;

// The refusal is reported before start returns, so the caller must be ready for its callback by
// then.
void DesktopPushService::start(std::function<void(bool, std::string)> done) {
    engine::ServiceRecord::process().record("push", "start", {{"available", false}});
    if (done) done(false, unavailableText);
}

void DesktopReviewService::requestReview(std::function<void(const std::string&)> done) {
    engine::ServiceRecord::process().record("review", "requestReview");
    if (done) done("the desktop has no review prompt");
}

void DesktopNotificationService::notify(const std::string& title, const std::string& body) {
    engine::ServiceRecord::process().record("notifications", "notify", {{"title", title}, {"body", body}});
    // Title and body are captured by value, so the callback does not depend on the caller's
    // strings still being there when it runs.
    SessionBus::instance().withConnection([title, body](GDBusConnection* bus, const std::string& why) {
        if (!bus) {
            Log::info("desktop notification not shown: {}", why);
            return;
        }
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("ludo"));
        // The 0 asks for a new notification instead of replacing an earlier one, and -1 leaves the
        // display time to the desktop. g_variant_new uses up both builders, so they need no
        // clearing. The call waits up to 5000 ms for a reply, without blocking.
        g_dbus_connection_call(
            bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "Notify",
            g_variant_new("(susssasa{sv}i)", "Ludo", 0u, "ludo", title.c_str(), body.c_str(), &actions,
                          &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer) {
                GError* error = nullptr;
                // Gives either a reply, which must be unreferenced, or an error, which must be
                // freed.
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                if (reply) {
                    guint32 id = 0;
                    g_variant_get(reply, "(u)", &id);
                    Log::info("desktop notification {} shown", id);
                    g_variant_unref(reply);
                } else {
                    Log::warn("desktop notification not shown: {}", error ? error->message : "no answer");
                }
                if (error) g_error_free(error);
            },
            nullptr);
    });
}

namespace {

// Carries one share through the D-Bus calls. GLib's reply callback is a plain function with a
// single data pointer and cannot capture, so the request and the way back to toClipboard travel in
// here.
struct ShareCall {
    engine::ShareRequest request;
    std::function<void(const engine::ShareRequest&)> fallback;
};

} // namespace

void DesktopShareService::shareFile(const engine::ShareRequest& request) {
    engine::ServiceRecord::process().record("share", "shareFile",
                                            {{"file", request.file.string()},
                                             {"subject", request.subject},
                                             {"text", request.text},
                                             {"url", request.url}});
    compose(request);
}

void DesktopShareService::shareText(const engine::ShareRequest& request) {
    engine::ServiceRecord::process().record(
        "share", "shareText",
        {{"subject", request.subject}, {"text", request.text}, {"chooserTitle", request.chooserTitle}});
    compose(request);
}

// The last resort of a share: its result is final and goes to the requester. Text "Look" with a
// link is copied as "Look", a line break and the link. If no clipboard function is set, the
// outcome is Failed.
void DesktopShareService::toClipboard(const engine::ShareRequest& request) {
    std::string text = request.text;
    if (!request.url.empty()) text += "\n" + request.url;
    const bool copied = clipboard_ && clipboard_(text);
    engine::ServiceRecord::process().record("share", "clipboard", {{"text", text}, {"copied", copied}});
    if (request.done) request.done(copied ? engine::ShareOutcome::Clipboard : engine::ShareOutcome::Failed);
}

void DesktopShareService::compose(const engine::ShareRequest& request) {
    // Freed on exactly one of two paths: here when there is no bus, or else at the end of the
    // reply callback. A new early return must free it as well.
    auto* call = new ShareCall{request, [this](const engine::ShareRequest& r) { toClipboard(r); }};
    SessionBus::instance().withConnection([call](GDBusConnection* bus, const std::string& why) {
        if (!bus) {
            Log::info("sharing through the clipboard: {}", why);
            call->fallback(call->request);
            delete call;
            return;
        }
        const engine::ShareRequest& r = call->request;
        std::string body = r.text;
        if (!r.url.empty()) body += "\n" + r.url;
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "subject", g_variant_new_string(r.subject.c_str()));
        g_variant_builder_add(&options, "{sv}", "body", g_variant_new_string(body.c_str()));
        GUnixFDList* fds = nullptr;
        if (!r.file.empty()) {
            const int fd = ::open(r.file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                fds = g_unix_fd_list_new();
                // The list stores its own duplicate of the descriptor, so ours can be closed
                // straight away. The message carries the index in the list, 0 for this single
                // file, and not the descriptor number.
                const int index = g_unix_fd_list_append(fds, fd, nullptr);
                ::close(fd);
                GVariantBuilder handles;
                g_variant_builder_init(&handles, G_VARIANT_TYPE("ah"));
                g_variant_builder_add(&handles, "h", index);
                g_variant_builder_add(&options, "{sv}", "attachment_fds", g_variant_builder_end(&handles));
            }
        }
        g_dbus_connection_call_with_unix_fd_list(
            bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.Email", "ComposeEmail", g_variant_new("(sa{sv})", "", &options),
            G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, fds, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* c = static_cast<ShareCall*>(data);
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source),
                                                                                  nullptr, result, &error);
                if (reply) {
                    g_variant_unref(reply);
                    engine::ServiceRecord::process().record("share", "portal", {{"interface", "Email"}});
                    // The portal replies once it has accepted the request, so Handed does not say
                    // that a mail was sent.
                    if (c->request.done) c->request.done(engine::ShareOutcome::Handed);
                } else {
                    Log::info("no share portal ({}); sharing through the clipboard",
                              error ? error->message : "no answer");
                    // The fallback reads the request inside c, so c may be deleted only after it
                    // returns.
                    c->fallback(c->request);
                }
                if (error) g_error_free(error);
                delete c;
            },
            call);
        // The pending call holds its own reference to the list; this drops ours.
        if (fds) g_object_unref(fds);
    });
}

} // namespace ludo::frontend::desktop
