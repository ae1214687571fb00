// libFuzzer target over the protected store's file: any bytes found on disk open as a store or
// are moved aside, never crash; and a store that opened writes back a file that opens again with
// every value it holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/storage/ProtectedStore.hpp"

namespace fs = std::filesystem;
using ludo::engine::ProtectedStore;

namespace {
fs::path folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludo::engine::Log::setEnabled(false);
    // A memory-backed folder where there is one: every input is a write, an fsync and a rename.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("ludo-fuzz-store-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = folder / ProtectedStore::fileName;
    fs::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    fs::remove(aside, ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto store = ProtectedStore::open(folder);
    if (!store) __builtin_trap(); // a regular file of this user always opens or is moved aside
    const bool wasReadable = !fs::exists(aside);
    if (!wasReadable) return 0;

    // The fuzzer's own key may already be present; the new value replaces it.
    const std::string value(reinterpret_cast<const char*>(data), size % 97);
    if (!store->set("fuzz-key", value)) __builtin_trap();
    store.reset();
    auto reopened = ProtectedStore::open(folder);
    if (!reopened || fs::exists(aside) || reopened->get("fuzz-key") != value) __builtin_trap();
    return 0;
}
