#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ct::logLine("crumbtrail: engine not built yet");
    return 0;
}
