#pragma once
// Shared set-up of the fuzz targets: a quiet log, a scratch directory that lives as long
// as the process, a headless director for the targets that draw, and pictures made in
// memory.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

inline void quietLog() {
    ct::setLogToStderr(false);
}

// A fresh directory for this process, removed at exit; in memory where the system has a
// memory file system, since some targets write and flush a file on every input.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // libFuzzer ends without running exit handlers, so earlier runs' directories are
        // removed here once their process is gone.
        const std::string prefix = "crumbtrail-fuzz-";
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        const auto path = base / (prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return path;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void startHeadless() {
    ct::DirectorConfig config;
    config.headless = true;
    require(ct::Director::instance().init(config));
}

// PNG bytes of a w x h picture filled with an opaque gradient, drawn and read back by the engine.
inline std::vector<std::uint8_t> makePng(int w, int h) {
    ct::RefPtr<ct::RenderTexture> target = ct::RenderTexture::create(w, h);
    require(target != nullptr);
    target->begin();
    target->clear({200, 120, 40, 255});
    target->end();
    ct::Image image;
    require(target->readPixels(image));
    const auto file = scratchDir() / ("made-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    require(image.savePng(file.string()));
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fuzz
