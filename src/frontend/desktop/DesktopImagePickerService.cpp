/*
 * Runs one picture pick from request to answer without blocking a frame. pickImage builds the
 * chooser and starts a pump, an engine object whose update calls poll. poll turns GTK's main
 * context, where onResponse notes the outcome in the shared Dialog; once that is marked closed,
 * poll stops the pump, passes a chosen file through prepare and calls the requester. Failures
 * found in pickImage travel the same way, so the requester is not called from inside pickImage.
 */
#include "frontend/desktop/DesktopImagePickerService.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::frontend::desktop {

using engine::ImagePickAnswer;
using engine::Log;

namespace {

// GTK is loaded on the first pick, not with the program: linked, it and the seventy libraries under
// it cost every start several milliseconds, though most runs never open the chooser. Only what the
// chooser calls is looked up; the object system (GLib, GObject) is linked as before.
//
// Each GTK call the chooser makes, named once: the table's fields and their lookups come from here.
#define LUDO_GTK_CALLS(X)                                                                                    \
    X(init_check)                                                                                            \
    X(file_chooser_native_new)                                                                               \
    X(file_filter_new)                                                                                       \
    X(file_filter_set_name)                                                                                  \
    X(file_filter_add_mime_type)                                                                             \
    X(file_filter_add_pattern)                                                                               \
    X(file_chooser_add_filter)                                                                               \
    X(file_chooser_set_local_only)                                                                           \
    X(file_chooser_set_select_multiple)                                                                      \
    X(file_chooser_set_current_folder)                                                                       \
    X(file_chooser_get_filename)                                                                             \
    X(native_dialog_show)                                                                                    \
    X(native_dialog_destroy)

struct Gtk {
// decltype uses only the function's type from the GTK header, so naming it here adds no link-time
// need for the symbol. The field must keep the name without its gtk_ prefix, because the lookup
// builds the symbol from it: init_check becomes gtk_init_check.
#define LUDO_GTK_FIELD(name) decltype(&gtk_##name) name = nullptr;
    LUDO_GTK_CALLS(LUDO_GTK_FIELD)
#undef LUDO_GTK_FIELD
};

template <typename F> bool lookUp(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(library, name));
    if (!into) Log::warn("File chooser: GTK has no {}", name);
    return into != nullptr;
}

// GTK, loaded and started once; null when it is not installed or cannot reach a display.
const Gtk* gtk() {
    // The static initialiser runs once and its result is kept, failure included: when GTK is
    // missing or cannot start, later picks get null without another try or another log line.
    static const std::optional<Gtk> loaded = []() -> std::optional<Gtk> {
        // Global, as when linked: GTK's own modules (the accessibility bridge, input methods) expect it.
        void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            Log::warn("File chooser: GTK 3 is not installed ({})", dlerror());
            return std::nullopt;
        }
        Gtk g;
        bool all = true;
// The && stops at the first missing name, so only that one is logged.
#define LUDO_GTK_LOOKUP(name) all = all && lookUp(library, "gtk_" #name, g.name);
        LUDO_GTK_CALLS(LUDO_GTK_LOOKUP)
#undef LUDO_GTK_LOOKUP
        if (!all) return std::nullopt; // the library stays loaded: GTK cannot be unloaded safely
        // gtk_init_check reports a missing display by returning false, where gtk_init would end
        // the whole program.
        if (!g.init_check(nullptr, nullptr)) {
            Log::warn("File chooser: GTK cannot start (no display?)");
            return std::nullopt;
        }
        return g;
    }();
    return loaded ? &*loaded : nullptr;
}

// The chooser's objects under GTK's interface names (the casting macros would link GTK).
GtkFileChooser* asChooser(void* native) {
    return static_cast<GtkFileChooser*>(native);
}
GtkNativeDialog* asDialog(void* native) {
    return static_cast<GtkNativeDialog*>(native);
}

ImagePickAnswer failure(std::string why) {
    ImagePickAnswer a;
    a.kind = ImagePickAnswer::Kind::Failure;
    a.failure = std::move(why);
    return a;
}

// The folder the chooser opens in: the player's pictures, else the home folder.
const char* startFolder() {
    // GLib gives null when no pictures folder is configured. Both strings belong to GLib and must
    // not be freed.
    if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)) return pictures;
    return g_get_home_dir();
}

} // namespace

// One pick, from pickImage until poll has delivered it. Once closed is set, either cancelled is
// true and nobody is told, or answer holds a file or a failure. The chooser stays null when GTK
// could not be used.
struct DesktopImagePickerService::Dialog {
    GtkFileChooserNative* chooser = nullptr;
    engine::ImagePickRequest request;
    std::function<void(const ImagePickAnswer&)> done;
    std::optional<ImagePickAnswer> answer; ///< set when the chooser closed with something to say
    bool closed = false;
    bool cancelled = false;

    // A chooser exists only if gtk() gave a table, so it needs no check here. Destroying a native
    // dialog does not drop the caller's reference, so the unref must follow.
    ~Dialog() {
        if (chooser) {
            gtk()->native_dialog_destroy(asDialog(chooser));
            g_object_unref(chooser);
        }
    }
};

// Runs inside poll's turn of the main context, while the chooser is still emitting its signal. It
// therefore only notes the outcome; poll destroys the chooser and calls the requester afterwards.
void DesktopImagePickerService::onResponse(GtkNativeDialog* native, int response, void* data) {
    auto* d = static_cast<Dialog*>(data);
    d->closed = true;
    // Every response but accept counts as a cancel, closing the window included.
    if (response != GTK_RESPONSE_ACCEPT) {
        d->cancelled = true;
        return;
    }
    // The returned string is ours to free, after the path has copied it. It is null when the
    // choice has no local file name.
    char* name = gtk()->file_chooser_get_filename(asChooser(native));
    if (!name) {
        d->answer = failure("The chosen file is not on this computer");
        return;
    }
    d->answer = ImagePickAnswer{ImagePickAnswer::Kind::File, std::filesystem::path(name), {}, {}};
    g_free(name);
}

// Ties poll to the engine's frames. stopPump clears service before it destroys the object, so an
// update that still comes does nothing.
class DesktopImagePickerService::Pump final : public engine::Component {
public:
    DesktopImagePickerService* service = nullptr;

protected:
    void update() override {
        if (service) service->poll();
    }
};

// Weak references, since the engine owns the object and its component; startPump makes a new pair
// when the pump is gone.
struct DesktopImagePickerService::PumpHandle {
    engine::Weak<engine::GameObject> object;
    engine::Weak<Pump> pump;
};

DesktopImagePickerService::DesktopImagePickerService(std::filesystem::path cacheDir)
    : cacheDir_(std::move(cacheDir)), pump_(std::make_unique<PumpHandle>()) {}

// The pump goes first so that no update can call back into a service being torn down; the reset
// then destroys a chooser that is still showing.
DesktopImagePickerService::~DesktopImagePickerService() {
    stopPump();
    dialog_.reset();
}

// False as soon as the chooser has closed, though pickImage goes on refusing until poll has taken
// the dialog away.
bool DesktopImagePickerService::open() const {
    return dialog_ && !dialog_->closed;
}

void DesktopImagePickerService::pickImage(const engine::ImagePickRequest& request,
                                          std::function<void(const ImagePickAnswer&)> done) {
    if (dialog_) {
        // The open chooser keeps its own answer; this one is told at once (next poll, not re-entrant).
        Log::warn("File chooser: a picture is being chosen already");
        refused_.push_back(std::move(done));
        return;
    }
    auto dialog = std::make_unique<Dialog>();
    dialog->request = request;
    dialog->done = std::move(done);
    const Gtk* g = gtk();
    if (!g) {
        // Stored as a dialog that is already closed, so the next poll delivers the failure like
        // any other answer.
        dialog->answer = failure("No file chooser on this desktop");
        dialog->closed = true;
        dialog_ = std::move(dialog);
        startPump();
        return;
    }
    dialog->chooser = g->file_chooser_native_new(request.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                 "_Open", "_Cancel");
    GtkFileChooser* chooser = asChooser(dialog->chooser);
    GtkFileFilter* filter = g->file_filter_new();
    g->file_filter_set_name(filter, "Pictures (JPEG, PNG)");
    for (const char* type : {"image/jpeg", "image/png"})
        g->file_filter_add_mime_type(filter, type);
    // Patterns are matched with regard to case, hence both spellings. A file is listed when it
    // meets any one of the types or patterns.
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.JPG", "*.JPEG", "*.PNG"})
        g->file_filter_add_pattern(filter, pattern);
    g->file_chooser_add_filter(chooser, filter); // the chooser owns the filter now
    g->file_chooser_set_local_only(chooser, TRUE);
    g->file_chooser_set_select_multiple(chooser, FALSE);
    if (const char* folder = startFolder()) g->file_chooser_set_current_folder(chooser, folder);
    // The signal keeps a bare pointer to the Dialog. Moving the unique_ptr into dialog_ on the
    // next line leaves the Dialog at the same address, so the pointer holds until the chooser is
    // destroyed with it.
    g_signal_connect(dialog->chooser, "response", G_CALLBACK(&onResponse), dialog.get());
    dialog_ = std::move(dialog);
    Log::info("File chooser opened: {}", request.title);
    g->native_dialog_show(asDialog(dialog_->chooser));
    startPump();
}

void DesktopImagePickerService::poll() {
    if (gtk()) {
        // A bounded number of steps: a busy desktop must not hold up the frame.
        for (int i = 0; i < 64 && g_main_context_pending(nullptr); ++i)
            g_main_context_iteration(nullptr, FALSE);
    }
    // The list is swapped for an empty one before the calls, so a callback that picks again adds
    // to the new list and does not disturb this loop.
    for (auto& refused : std::exchange(refused_, {}))
        if (refused) refused(failure("A picture is being chosen already"));
    if (!dialog_ || !dialog_->closed) return;
    // The dialog is taken out and the pump stopped before the requester is called. The callback
    // may then start another pick at once, with its own dialog and pump; stopping afterwards would
    // kill that new pump.
    std::unique_ptr<Dialog> d = std::move(dialog_);
    stopPump();
    if (d->cancelled) {
        Log::info("File chooser cancelled");
        return;
    }
    if (!d->answer) return;
    ImagePickAnswer answer = d->answer->kind == ImagePickAnswer::Kind::File
                                 ? prepare(d->answer->file, d->request, cacheDir_)
                                 : *d->answer;
    if (d->done) d->done(answer);
}

ImagePickAnswer DesktopImagePickerService::prepare(const std::filesystem::path& file,
                                                   const engine::ImagePickRequest& request,
                                                   const std::filesystem::path& cacheDir) {
    gint width = 0, height = 0;
    // Looks at the file's content, not its name: a PNG called photo.jpg counts as "png" here. The
    // result is null for a file that is no known picture, which leaves kind empty and so fails the
    // check below.
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(file.c_str(), &width, &height);
    gchar* formatName = format ? gdk_pixbuf_format_get_name(format) : nullptr;
    const std::string kind = formatName ? formatName : "";
    g_free(formatName);
    if (kind != "jpeg" && kind != "png") {
        Log::warn("File chooser: {} is no JPEG or PNG picture", file.filename().string());
        return failure("Please choose a JPEG or PNG picture");
    }
    const int limit = request.maxSize;
    // A limit of zero or less means no limit. With 1000, an 800x600 picture is delivered from
    // where it lies, with no copy made.
    if (limit <= 0 || (width <= limit && height <= limit)) return {ImagePickAnswer::Kind::File, file, {}, {}};
    GError* error = nullptr;
    // Fits the picture into a limit by limit box and keeps its aspect: 4000x3000 with a limit of
    // 1000 becomes 1000x750.
    GdkPixbuf* scaled = gdk_pixbuf_new_from_file_at_size(file.c_str(), limit, limit, &error);
    if (!scaled) {
        Log::warn("File chooser: {} cannot be read: {}", file.filename().string(),
                  error ? error->message : "?");
        if (error) g_error_free(error);
        return failure("The picture cannot be read");
    }
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    const std::string name = request.outputName.empty() ? "picked" : request.outputName;
    // The extension follows the detected format, so "avatar" becomes avatar.png or avatar.jpg. A
    // later pick with the same name and format overwrites the earlier copy.
    const std::filesystem::path out = cacheDir / (name + (kind == "png" ? ".png" : ".jpg"));
    const gboolean saved =
        kind == "png" ? gdk_pixbuf_save(scaled, out.c_str(), "png", &error, nullptr)
                      : gdk_pixbuf_save(scaled, out.c_str(), "jpeg", &error, "quality", "95", nullptr);
    // Released before the result is checked, so the failing path frees the pixels too.
    g_object_unref(scaled);
    if (!saved) {
        Log::warn("File chooser: the scaled copy cannot be written: {}", error ? error->message : "?");
        if (error) g_error_free(error);
        return failure("The picture cannot be prepared");
    }
    Log::info("File chooser: {}x{} picture scaled to fit {}", width, height, limit);
    return {ImagePickAnswer::Kind::File, out, {}, {}};
}

void DesktopImagePickerService::startPump() {
    // A running pump is kept. Without an engine none is made, and answers then wait until someone
    // calls poll directly.
    if (pump_->pump || !engine::Engine::exists()) return;
    auto& engine = engine::Engine::instance();
    auto& object = engine.createObject("DesktopImagePicker");
    // Keeps the pump through a scene change, so a pick begun in one scene can still be answered in
    // the next.
    engine.dontDestroyOnLoad(object);
    auto& pump = object.addComponent<Pump>();
    pump.service = this;
    pump_->object = &object;
    pump_->pump = &pump;
}

void DesktopImagePickerService::stopPump() {
    if (auto* pump = pump_->pump.get()) pump->service = nullptr;
    if (auto* object = pump_->object.get()) object->destroy();
    pump_->pump.reset();
    pump_->object.reset();
}

} // namespace ludo::frontend::desktop
