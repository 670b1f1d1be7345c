// libFuzzer target for the settings store: any file is either read (a bad line dropped
// alone, the file as it was copied aside) or set aside whole, never lost, and what the
// store writes reads back the same, byte for byte.
#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/settings/Settings.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::quietLog(), true);
    (void)quiet;
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratchDir() / "settings";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.txt";
    fuzz::writeFile(file, {data, size});

    ct::Settings& settings = ct::Settings::instance();
    const bool read = settings.open(file.string());
    // A refused file is moved aside whole; a read one stays where it was, and when a line
    // of it was dropped, its copy beside it holds it as it was.
    fuzz::require(read == fs::exists(file));
    fuzz::require(read || fs::exists(dir / "settings.txt.corrupt"));
    if (fs::exists(dir / "settings.txt.corrupt"))
        fuzz::require(slurp(dir / "settings.txt.corrupt") ==
                      std::string(reinterpret_cast<const char*>(data), size));

    // Write: one change saves the whole store; re-read it and compare.
    settings.setBool("Sound", settings.getBool("Sound", true));
    const int next = settings.getInt("Fuzz", 7) == 0 ? 1 : 0;
    settings.setInt("Fuzz", next);
    const std::string written = slurp(file);
    fuzz::require(!written.empty() && written.back() == '\n');
    fuzz::require(settings.open(file.string()));
    fuzz::require(settings.getInt("Fuzz", 7) == next);
    settings.setBool("Sound", !settings.getBool("Sound", true));
    settings.setBool("Sound", !settings.getBool("Sound", true));  // back as it was: the same file
    fuzz::require(slurp(file) == written);
    fuzz::require(!fs::exists(dir / "settings.txt.tmp"));
    settings.clear();
    return 0;
}
