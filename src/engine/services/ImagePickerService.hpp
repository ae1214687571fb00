// ImagePickerService: the native picture picker (gallery or camera).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/resources/Sprite.hpp"

namespace ludo::engine {

struct ImagePickRequest {
    std::string title = "Pick Image";
    std::string outputName; ///< name of the file the picker writes
    int maxSize = 1024;     ///< longest side of the delivered picture
};

/// The picker answers in one of three ways.
struct ImagePickAnswer {
    enum class Kind { File, Picture, Failure };
    Kind kind = Kind::Failure;
    std::filesystem::path file; ///< Kind::File: the picked picture on disk
    SpritePtr picture;          ///< Kind::Picture: pixels ready to show
    std::string failure;        ///< Kind::Failure: the reason
};

class ImagePickerService {
public:
    virtual ~ImagePickerService() = default;
    /// Opens the picker; `done` runs once on the main thread (never when the player cancels).
    virtual void pickImage(const ImagePickRequest& request,
                           std::function<void(const ImagePickAnswer&)> done) = 0;
};

} // namespace ludo::engine
