// Helpers for end-to-end tests of the editor through its headless host:
// run `glyphed --headless --script` on a script text, read the dump file
// into a map, and read a shot into 640 x 480 palette indices.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace headless {

struct RunResult {
    int status = -1;  // exit status; 128 + signal when killed; -1 when it could not run
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs an executable with args in workdir (empty: the current folder), with
// extra environment entries ("NAME=VALUE"; "NAME=" unsets), capturing its
// status and output; killed after timeout_s seconds, or sent signal
// signal.number signal.after_ms milliseconds after the start when that is given.
struct Signal {
    int number = 0;
    int after_ms = 0;
};
inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workdir = "", int timeout_s = 120,
                             const std::vector<std::string>& env = {}, Signal signal = {}) {
    RunResult r;
    test_support::TempDir capture("glyphed-run");
    if (capture.path().empty()) return r;
    std::string out_path = capture.file("stdout"), err_path = capture.file("stderr");
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
        int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0) _exit(126);
        for (const std::string& entry : env) {
            size_t eq = entry.find('=');
            if (eq == std::string::npos) continue;
            std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    auto started = std::chrono::steady_clock::now();
    auto deadline = started + std::chrono::seconds(timeout_s);
    bool timed_out = false, signalled = false;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (signal.number && !signalled &&
            std::chrono::steady_clock::now() >
                started + std::chrono::milliseconds(signal.after_ms)) {
            kill(pid, signal.number);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        r.status = 128 + WTERMSIG(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    if (timed_out) r.err += "\n(killed after " + std::to_string(timeout_s) + " s)";
    return r;
}

// Runs the editor headless on the script text with extra launcher
// arguments, in workdir (empty: the current folder). Relative shot and dump
// names in the script are relative to workdir.
inline RunResult run_script(const std::string& script,
                            const std::vector<std::string>& extra_args = {},
                            const std::string& workdir = "", int timeout_s = 120) {
    test_support::TempDir dir("glyphed-script");
    const std::string path = dir.file("test.script");
    write_file(path, script);
    std::vector<std::string> args = {"--headless", "--script", path};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    return run_program(GLYPHED_BIN, args, workdir, timeout_s);
}

// A dump file as name -> value ("work_len" -> "24", "slot 1 8" -> "3,64,96 ...").
inline std::map<std::string, std::string> parse_dump(const std::string& path) {
    std::map<std::string, std::string> d;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        size_t a = value.find_first_not_of(' ');
        d[line.substr(0, colon)] = a == std::string::npos ? "" : value.substr(a);
    }
    return d;
}

// The "slot N COUNT" entry of a dump: COUNT (or -1) and the points text.
inline int dump_slot(const std::map<std::string, std::string>& d, int n,
                     std::string* points = nullptr) {
    std::string prefix = "slot " + std::to_string(n) + " ";
    for (const auto& [name, value] : d) {
        if (name.rfind(prefix, 0) != 0) continue;
        if (points) *points = value;
        return std::stoi(name.substr(prefix.size()));
    }
    return -1;
}

// A shot as 640 x 480 palette indices, row by row; empty when it cannot be
// read or is not a 640 x 480 indexed PNG.
inline std::vector<uint8_t> read_shot(const std::string& path) {
    std::vector<uint8_t> pixels;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return pixels;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return {};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != 640 || png_get_image_height(png, info) != 480 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return {};
    }
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    png_read_update_info(png, info);
    pixels.assign(640 * 480, 0);
    std::vector<png_bytep> rows(480);
    for (int y = 0; y < 480; ++y) rows[y] = pixels.data() + y * 640;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return pixels;
}

}  // namespace headless
