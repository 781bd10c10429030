// The application's persistent data folder: preferences, the shop and box
// files, analytics lines. `--data-dir DIR` wins, else $XDG_DATA_HOME/cupdrop,
// else ~/.local/share/cupdrop. The folder is created when a path in it is
// first asked for, so a read-only run that never saves leaves nothing behind.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace engine {

// One game's hold on a data folder: an exclusive flock on its lock file,
// released when this is destroyed or the process ends however it ends.
class DataFolderLock {
public:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int fd_;
};

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // Creates the folder and its parents when missing. Throws std::runtime_error
    // naming the folder when it cannot be made.
    const std::filesystem::path& Ensure() const;

    // Takes the folder for this game (creating it when missing), so that two
    // games never write the same progress. Throws std::runtime_error naming the
    // folder when another game holds it or it cannot be used. Tools that only
    // read the folder do not take it.
    std::unique_ptr<DataFolderLock> Lock() const;
    static constexpr const char* kLockFileName = "cupdrop.lock";

    // Path of `name` inside the folder (subfolders allowed, created too).
    // File names can come from outside (scripts, configuration), so anything
    // that could leave the folder is refused with std::invalid_argument.
    std::filesystem::path PathOf(std::string_view name) const;

    // IsConfinedRelativePath: relative, no "." or ".." part, no backslash or NUL.
    static bool IsSafeName(std::string_view name);

    // The resolution rule on its own: an empty override means none; a relative
    // $XDG_DATA_HOME is ignored, as the XDG rules ask.
    static std::filesystem::path ResolveRoot(const std::filesystem::path& overrideDir, const char* xdgDataHome,
                                             const char* home);

    // Process-wide folder. The app sets the override from `--data-dir` before
    // anything asks for the folder; an empty path clears it.
    static void SetOverride(std::filesystem::path dir);
    static DataFolder Current();

private:
    std::filesystem::path root_;
};

}  // namespace engine
