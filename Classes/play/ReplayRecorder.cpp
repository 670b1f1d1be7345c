/*
 * Turns live input into the text lines of a replay script. open() creates the file and writes a
 * comment header, attach() hangs callbacks on the dispatcher, and finish() adds the end line and
 * closes. Input that arrives while no file is open is dropped. Write and close results go through
 * check(), which keeps the first failure for failure() to report.
 */
#include "Classes/play/ReplayRecorder.h"

#include <cerrno>
#include <cstring>

#include "engine/app/Director.h"
#include "engine/files/FileUtils.h"

bool ReplayRecorder::open(const std::string& path, std::string& error) {
    // A recorder can be opened again: the previous file is closed first, and failure_ is cleared
    // after that, so an error from the old close is not blamed on the new file.
    close();
    failure_.clear();
    path_ = path;
    if (auto problem = ct::outputProblem(path)) {
        error = "crumbtrail: cannot write the record file '" + path + "': it " + *problem;
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "crumbtrail: cannot write the record file '" + path + "': " + std::strerror(errno);
        return false;
    }
    check(
        std::fputs("# crumbtrail input record: FRAME down|move|up X Y (design units, y up)\n", file_) >= 0 &&
            std::fflush(file_) == 0,
        "write");
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    return true;
}

void ReplayRecorder::check(bool ok, const char* step) {
    // Later failures are ignored, so failure_ keeps the errno text of the first.
    if (ok || !failure_.empty()) return;
    failure_ = "crumbtrail: cannot " + std::string(step) + " the record file '" + path_ +
               "': " + std::strerror(errno);
}

// The callbacks capture this, so detach() must run before the recorder is destroyed.
void ReplayRecorder::attach(ct::EventDispatcher& input) {
    input.touchObserver = [this](ct::TouchPhase phase, ct::Vec2 at) {
        touch(ct::Director::instance().frames(), phase, at);
    };
    input.keyReleaseObserver = [this](ct::KeyCode k) { key(ct::Director::instance().frames(), k); };
    input.zoomObserver = [this](float factor, ct::Vec2 about) {
        if (!file_) return;
        check(std::fprintf(file_, "%llu zoom %.9g %.9g %.9g\n",
                           static_cast<unsigned long long>(ct::Director::instance().frames()), double(factor),
                           double(about.x), double(about.y)) >= 0 &&
                  std::fflush(file_) == 0,
              "write");
    };
}

void ReplayRecorder::detach(ct::EventDispatcher& input) {
    input.touchObserver = nullptr;
    input.keyReleaseObserver = nullptr;
    input.zoomObserver = nullptr;
}

void ReplayRecorder::touch(std::uint64_t frame, ct::TouchPhase phase, ct::Vec2 at) {
    if (!file_) return;
    const char* verb = phase == ct::TouchPhase::Began   ? "down"
                       : phase == ct::TouchPhase::Moved ? "move"
                                                        : "up";
    // Nine digits bring a float back exactly.
    check(
        std::fprintf(file_, "%llu %s %.9g %.9g\n", static_cast<unsigned long long>(frame), verb, double(at.x),
                     double(at.y)) >= 0 &&
            std::fflush(file_) == 0,  // a run that is killed keeps what it played
        "write");
}

void ReplayRecorder::key(std::uint64_t frame, ct::KeyCode k) {
    // Other keys are dropped because ReplayScript::parse() accepts only back and f after key.
    if (!file_ || (k != ct::KeyCode::Back && k != ct::KeyCode::F)) return;
    check(std::fprintf(file_, "%llu key %s\n", static_cast<unsigned long long>(frame),
                       k == ct::KeyCode::F ? "f" : "back") >= 0 &&
              std::fflush(file_) == 0,
          "write");
}

void ReplayRecorder::finish(std::uint64_t frame) {
    if (!file_) return;
    check(std::fprintf(file_, "%llu end\n", static_cast<unsigned long long>(frame)) >= 0, "write");
    close();
}

void ReplayRecorder::close() {
    // fclose writes out what is still buffered, so a full disk may show up only here. The pointer
    // is dropped even on failure, as the stream is gone either way.
    if (file_) check(std::fclose(file_) == 0, "finish");
    file_ = nullptr;
}
