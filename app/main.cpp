/*
 * Passes the arguments after the program name to runProgram and returns its result.
 */
#include "app/Program.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return wf::runProgram(args, std::cout, std::cerr);
}
