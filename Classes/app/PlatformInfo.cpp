// Name of the platform layer, for the log's start line.
extern const char* const kCrumbtrailPlatform = "sdl2";
