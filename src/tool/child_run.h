// Runs a program as a child process with an argument vector (no shell),
// standard input from /dev/null, and collects what it prints.
#pragma once

#include <string>
#include <vector>

struct child_result {
    bool started = false;  // false: the program could not be run (why in err)
    int status = -1;       // its exit status; -1 when a signal ended it
    std::string out, err;
};

// argv[0] is the program's path. env, when given, is added to the
// child's environment ("NAME=value" each).
child_result run_child(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env = {});

// The path of a program on PATH; empty when it is not there.
std::string program_on_path(const std::string& name);
