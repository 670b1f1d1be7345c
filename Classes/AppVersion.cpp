// The game's version, shown by --help.
extern const char* const kCrumbtrailVersion = "0.1.0";
