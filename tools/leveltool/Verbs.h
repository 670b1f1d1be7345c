#pragma once
// The verbs of the level tool. Each verb is one file that returns its description; the
// dispatcher in main.cpp lists them.
#include <functional>
#include <string>
#include <vector>

// Exit codes shared by every verb.
constexpr int kExitOk = 0;
constexpr int kExitInvalid = 1;  // an input file is broken or breaks a rule
constexpr int kExitUsage = 2;    // the command line is wrong

struct Verb {
    std::string name;
    std::string summary;  // one line for the tool's own help
    std::string help;     // the verb's --help text
    int minArguments = 0;
    int maxArguments = -1;  // -1: no limit
    std::function<int(const std::vector<std::string>& arguments)> run;
};

Verb compileVerb();
Verb dumpVerb();
Verb checkVerb();
Verb pathVerb();
