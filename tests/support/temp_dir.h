// A fresh folder for one test's files, removed with everything in it when
// the TempDir goes out of scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace test_support {

class TempDir {
  public:
    // Made under $TMPDIR (else /tmp) as PREFIX_XXXXXX; empty path() when
    // the folder cannot be made.
    explicit TempDir(const std::string& prefix = "glyphed") {
        const char* base = std::getenv("TMPDIR");
        std::string name = std::string(base && *base ? base : "/tmp") + "/" + prefix + "_XXXXXX";
        if (mkdtemp(name.data())) path_ = name;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty() && !keep) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of NAME inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Set to leave the folder behind (to look into after a failure).
    bool keep = false;

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
