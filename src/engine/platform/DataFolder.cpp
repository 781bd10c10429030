/*
 * Chooses, creates and locks the directory that holds the application's lasting files. SetOverride
 * keeps one path for the process; Current combines it with the environment through ResolveRoot on
 * each call and creates nothing. A DataFolder keeps the root it was built with, so a later
 * override does not reach it. Lock and PathOf go through Ensure first, so the directory exists
 * before a file in it is opened or named.
 */
#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/platform/RelativePath.h"

namespace engine {
namespace {

std::filesystem::path& OverrideDir() {
    static std::filesystem::path dir;
    return dir;
}

// HOME can be unset under some service managers; the password database still knows.
std::filesystem::path HomeFromPasswd() {
    // sysconf answers -1 when it has no figure to give, and 16384 bytes are used then. pw_dir
    // points into buf, so it must become a path before buf goes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

}  // namespace

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

const std::filesystem::path& DataFolder::Ensure() const {
    std::error_code ec;
    // A directory that already exists is no error, so ec is tested and not the return value.
    std::filesystem::create_directories(root_, ec);
    if (ec || !std::filesystem::is_directory(root_))
        throw std::runtime_error("data folder " + root_.string() + ": cannot create: " +
                                 (ec ? ec.message() : std::string("not a directory")));
    return root_;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) close(fd_);
}

std::unique_ptr<DataFolderLock> DataFolder::Lock() const {
    Ensure();
    const std::filesystem::path file = root_ / kLockFileName;
    // Close-on-exec keeps a program started from here from inheriting the descriptor and, with it,
    // the lock. A symbolic link under this name makes the open fail.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw std::runtime_error("data folder " + root_.string() + ": cannot open its lock file " + file.string() +
                                 ": " + std::strerror(errno));
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // pread and close can change errno, so the reason is kept first.
        const int err = errno;
        // The holder wrote its process id; name it when it can be read.
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        close(fd);
        std::string holder = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        if (err == EWOULDBLOCK)
            throw std::runtime_error("data folder " + root_.string() + " is in use by another game" +
                                     (holder.empty() ? std::string() : " (process " + holder + ")") +
                                     "; close it, or give this one another folder with --data-dir");
        throw std::runtime_error("data folder " + root_.string() + ": cannot lock " + file.string() + ": " +
                                 std::strerror(err));
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // Done only once the lock is held, so a losing process cannot erase the holder's id. Without
    // the truncation, writing 99 over 12345 would leave a stray 45 on a second line.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock is what matters; the id is only for the message above.
    }
    return std::make_unique<DataFolderLock>(fd);
}

bool DataFolder::IsSafeName(std::string_view name) { return IsConfinedRelativePath(name); }

std::filesystem::path DataFolder::PathOf(std::string_view name) const {
    if (!IsSafeName(name))
        throw std::invalid_argument("data folder " + root_.string() + ": refused file name \"" + std::string(name) +
                                    "\"");
    std::filesystem::path file = root_ / std::filesystem::path(name);
    Ensure();
    // A name such as "a/b.txt" needs the folder "a" made under the root; a plain "b.txt" has the
    // root as its parent and needs nothing more.
    if (file.has_parent_path() && file.parent_path() != root_) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec)
            throw std::runtime_error("data folder " + root_.string() + ": cannot create " +
                                     file.parent_path().string() + ": " + ec.message());
    }
    return file;
}

std::filesystem::path DataFolder::ResolveRoot(const std::filesystem::path& overrideDir, const char* xdgDataHome,
                                              const char* home) {
    if (!overrideDir.empty()) return overrideDir;
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "cupdrop";
    std::filesystem::path homeDir = (home && *home) ? std::filesystem::path(home) : HomeFromPasswd();
    // Last resort when neither HOME nor the password database names a home: the working directory.
    if (homeDir.empty()) homeDir = std::filesystem::current_path();
    return homeDir / ".local" / "share" / "cupdrop";
}

void DataFolder::SetOverride(std::filesystem::path dir) { OverrideDir() = std::move(dir); }

DataFolder DataFolder::Current() {
    return DataFolder(ResolveRoot(OverrideDir(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

}  // namespace engine
