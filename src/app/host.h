// The freeride command line: subcommands, exit codes and the data directory rules.
#pragma once

#include <string>

namespace CLI {
class Validator;
}

namespace freeride {

// Exit status: 0 success, 1 a failed expectation, 2 bad arguments or a bad script.
int HostMain(int argc, char** argv);

// "WxH" (16 to 8192 each) into width and height; an empty text keeps them. False for anything else.
bool ParseSize(const std::string& text, int& width, int& height);

// Checks a --seed as written: a whole number from 0 to 2^64 - 1, without a sign.
CLI::Validator SeedValidator();

}  // namespace freeride
