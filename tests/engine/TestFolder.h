// A folder of one test's own under the temporary directory, for tests that
// write files (audio clips, screenshots).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace enginetest {

// A folder of one test's own, removed when the test ends; a failed test
// keeps it (and says where) for the files it wrote.
class TestFolder {
public:
    explicit TestFolder(const std::string& prefix) {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make a folder like " << name;
        path_ = name;
    }
    ~TestFolder() {
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "kept %s\n", path_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace enginetest
