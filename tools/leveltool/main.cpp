// leveltool: turns levels made in Tiled into the game's level files and looks into them.
//   leveltool compile IN.tmx OUTDIR | dump FILE.kqproj | check FILE... | --help
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Verbs.h"
#include "engine/core/Log.h"

namespace {

std::vector<Verb> allVerbs() {
    return {compileVerb(), dumpVerb(), checkVerb(), pathVerb()};
}

std::string toolHelp(const std::vector<Verb>& verbs) {
    std::string text =
        "usage: leveltool VERB [ARGUMENTS]\n"
        "       leveltool VERB --help\n\n"
        "Turns levels made in Tiled into the game's level files and looks into them.\n\n"
        "verbs:\n";
    for (const Verb& verb : verbs) {
        // Pads names to ten columns so the summaries line up: "compile" has 7 letters and gets 3
        // spaces. A name of ten or more letters still gets one space, since the unsigned
        // subtraction must not go below zero.
        text += "  " + verb.name + std::string(verb.name.size() < 10 ? 10 - verb.name.size() : 1, ' ') +
                verb.summary + "\n";
    }
    text += "\nexit codes: 0 done, 1 a file is broken or breaks a rule, 2 wrong command line\n";
    return text;
}

int usageError(const std::string& message, const std::string& help) {
    std::fprintf(stderr, "leveltool: %s\n\n%s", message.c_str(), help.c_str());
    return kExitUsage;
}

bool isHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

}  // namespace

// Declared ahead of main, which wraps it in the try block; the definition sits outside the unnamed
// namespace to match.
int run(int argc, char** argv);

int main(int argc, char** argv) {
    // Nothing a file holds may end the tool without a message.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leveltool: %s\n", e.what());
        // An exception that reaches this point counts as a broken input, so scripts see exit code
        // 1 and not an abort.
        return kExitInvalid;
    }
}

int run(int argc, char** argv) {
    // The game's reader logs its refusals; the verbs decide where those lines go.
    ct::setLogToStderr(false);
    const std::vector<Verb> verbs = allVerbs();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return usageError("no verb given", toolHelp(verbs));
    if (isHelp(arguments[0]) || arguments[0] == "help") {
        std::fputs(toolHelp(verbs).c_str(), stdout);
        return kExitOk;
    }
    for (const Verb& verb : verbs) {
        if (verb.name != arguments[0]) continue;
        std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        // Options are looked at before the arguments are counted, so "compile --help" prints the
        // help instead of complaining about missing files. The scan runs left to right, so an
        // unknown option ahead of --help wins.
        for (const std::string& argument : rest) {
            if (isHelp(argument)) {
                std::fputs(verb.help.c_str(), stdout);
                return kExitOk;
            }
            // A lone "-" is one character long and goes through to the verb as an ordinary
            // argument.
            if (argument.size() > 1 && argument[0] == '-') {
                return usageError("unknown option " + argument + " for " + verb.name, verb.help);
            }
        }
        const int count = static_cast<int>(rest.size());
        // A negative maxArguments switches off the upper bound only; minArguments still holds.
        if (count < verb.minArguments || (verb.maxArguments >= 0 && count > verb.maxArguments)) {
            return usageError("wrong number of arguments for " + verb.name, verb.help);
        }
        return verb.run(rest);
    }
    return usageError("unknown verb '" + arguments[0] + "'", toolHelp(verbs));
}
