// DesktopImagePickerService: the desktop's own file chooser for the player's pictures. GTK's native
// chooser (GtkFileChooserNative) asks the desktop portal when one runs and otherwise shows GTK's own
// dialog in this process; either way it is shown without waiting, and GTK's main context is iterated
// once per frame (poll(), called by a kept engine object while a pick is open), so the game goes on
// drawing. Only JPEG and PNG files are offered and accepted; a picture larger than the request's size
// is scaled down (aspect kept) into `cacheDir` and that copy is delivered. Cancelling reports nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ImagePickerService.hpp"

struct _GtkNativeDialog;
using GtkNativeDialog = struct _GtkNativeDialog;

namespace ludo::frontend::desktop {

class DesktopImagePickerService final : public engine::ImagePickerService {
public:
    /// `cacheDir`: where scaled copies are written (made when needed).
    explicit DesktopImagePickerService(std::filesystem::path cacheDir);
    ~DesktopImagePickerService() override;
    DesktopImagePickerService(const DesktopImagePickerService&) = delete;
    DesktopImagePickerService& operator=(const DesktopImagePickerService&) = delete;

    /// One pick at a time: a second one while the chooser is open fails (in the next poll).
    void pickImage(const engine::ImagePickRequest& request,
                   std::function<void(const engine::ImagePickAnswer&)> done) override;

    /// Lets GTK handle what is pending without waiting; delivers the answer of a closed chooser.
    void poll();
    /// Whether the chooser is open.
    bool open() const;

    /// The picture at `file` made ready for the game: none (with `why`) unless it is a JPEG or PNG;
    /// larger than `maxSize` on a side, a scaled copy named `outputName` in `cacheDir`.
    static engine::ImagePickAnswer prepare(const std::filesystem::path& file,
                                           const engine::ImagePickRequest& request,
                                           const std::filesystem::path& cacheDir);

private:
    struct Dialog;
    static void onResponse(GtkNativeDialog* native, int response, void* data);
    class Pump;
    struct PumpHandle;
    void startPump();
    void stopPump();

    std::filesystem::path cacheDir_;
    std::unique_ptr<Dialog> dialog_;
    std::vector<std::function<void(const engine::ImagePickAnswer&)>> refused_;
    std::unique_ptr<PumpHandle> pump_;
};

} // namespace ludo::frontend::desktop
