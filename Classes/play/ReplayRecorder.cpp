#include "Classes/play/ReplayRecorder.h"

#include "engine/app/Director.h"

bool ReplayRecorder::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "crumbtrail: cannot write the record file '" + path + "'";
        return false;
    }
    std::fputs("# crumbtrail input record: FRAME down|move|up X Y (design units, y up)\n", file_);
    std::fflush(file_);
    return true;
}

void ReplayRecorder::attach(ct::EventDispatcher& input) {
    input.touchObserver = [this](ct::TouchPhase phase, ct::Vec2 at) {
        touch(ct::Director::instance().frames(), phase, at);
    };
    input.keyReleaseObserver = [this](ct::KeyCode k) { key(ct::Director::instance().frames(), k); };
    input.zoomObserver = [this](float factor) {
        if (!file_) return;
        std::fprintf(file_, "%llu zoom %.9g\n",
                     static_cast<unsigned long long>(ct::Director::instance().frames()), double(factor));
        std::fflush(file_);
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
    std::fprintf(file_, "%llu %s %.9g %.9g\n", static_cast<unsigned long long>(frame), verb, double(at.x),
                 double(at.y));
    std::fflush(file_);  // a run that is killed keeps what it played
}

void ReplayRecorder::key(std::uint64_t frame, ct::KeyCode k) {
    if (!file_ || (k != ct::KeyCode::Back && k != ct::KeyCode::F)) return;
    std::fprintf(file_, "%llu key %s\n", static_cast<unsigned long long>(frame),
                 k == ct::KeyCode::F ? "f" : "back");
    std::fflush(file_);
}

void ReplayRecorder::finish(std::uint64_t frame) {
    if (!file_) return;
    std::fprintf(file_, "%llu end\n", static_cast<unsigned long long>(frame));
    close();
}

void ReplayRecorder::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}
