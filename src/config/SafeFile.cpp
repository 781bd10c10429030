#include "config/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& file, const std::string& step, int err) {
    throw std::runtime_error(file.string() + ": " + step + ": " + std::strerror(err));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void SyncFolder(const fs::path& folder) {
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) Fail(folder, "open folder to flush", errno);
    if (::fsync(dir.get()) != 0) Fail(folder, "flush folder", errno);
}

// The temporary is always a new file: O_EXCL never opens what is already
// there, so a name planted as a link cannot make the write land (or truncate)
// outside the folder. Whatever holds the name (a stale temporary left by a
// kill, or a planted link) is removed first; unlink takes the name itself and
// never follows it.
int CreateTemporary(const fs::path& tmp) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), kFlags, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st {};
    const bool link = ::lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) Fail(tmp, "remove what holds the temporary's name", errno);
    if (link)
        spdlog::warn("{} was a symbolic link; removed it without following it", tmp.string());
    return ::open(tmp.c_str(), kFlags, 0644);
}

}  // namespace

fs::path SafeFile::BackupOf(const fs::path& file) { return fs::path(file.string() + ".bak"); }
fs::path SafeFile::TemporaryOf(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

void SafeFile::Replace(const fs::path& file, std::span<const uint8_t> bytes) {
    const fs::path tmp = TemporaryOf(file);
    {
        Fd out(CreateTemporary(tmp));
        if (out.get() < 0) Fail(tmp, "create", errno);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(out.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                int err = errno;
                ::unlink(tmp.c_str());
                Fail(tmp, "write", err);
            }
            done += static_cast<size_t>(n);
        }
        if (::fsync(out.get()) != 0) {
            int err = errno;
            ::unlink(tmp.c_str());
            Fail(tmp, "flush", err);
        }
        if (::close(out.release()) != 0) Fail(tmp, "close", errno);
    }
    std::error_code ec;
    // Only a regular file is kept: a link planted under the file's name is
    // replaced by the rename below, its target untouched.
    if (fs::is_regular_file(fs::symlink_status(file, ec))) {
        // The backup is a second name for the old file: the file itself is
        // never missing, even for a moment.
        const fs::path bak = BackupOf(file);
        fs::remove(bak, ec);
        fs::create_hard_link(file, bak, ec);
        if (ec) fs::copy_file(file, bak, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            ::unlink(tmp.c_str());
            Fail(bak, "keep backup", ec.value());
        }
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(file, "replace", err);
    }
    SyncFolder(file.parent_path());
}

std::optional<std::vector<uint8_t>> SafeFile::Read(const fs::path& file, uintmax_t maxBytes) {
    // Not through a link, and never blocking on a pipe planted under the name.
    Fd in(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) throw std::runtime_error(file.string() + ": is a symbolic link, which is not followed");
        Fail(file, "open", errno);
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) Fail(file, "stat", errno);
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(file.string() + ": is not a regular file");
    if (static_cast<uintmax_t>(st.st_size) > maxBytes)
        throw std::runtime_error(file.string() + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                                 std::to_string(maxBytes) + " bytes allowed");
    std::vector<uint8_t> bytes;
    // Sized once, so the buffer is not grown (and copied) as it fills.
    if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(file, "read", errno);
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            throw std::runtime_error(file.string() + ": more than the " + std::to_string(maxBytes) +
                                     " bytes allowed");
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}
