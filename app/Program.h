#pragma once
// The `wayfarer` program as a function, so tests can run it in-process.

#include <ostream>
#include <string>
#include <vector>

namespace wf {

/// Runs the program with these arguments (without the program name); returns the exit code.
int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace wf
