// Replaces a file so that a crash or power cut at any moment leaves either the
// old or the new content, never a torn one: the bytes go to "<file>.tmp" in the
// same folder, are flushed, and the temporary is renamed over the file; the
// folder is flushed last. The file being replaced is first kept as
// "<file>.bak".
//
// Names in the data folder are never followed: the temporary is created new
// (whatever holds its name, a stale temporary or a planted link, is removed
// first), and a link or anything but a regular file is refused for reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

class SafeFile {
public:
    // Throws std::runtime_error naming the file and the failing step.
    static void Replace(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    // The whole file, or none when it does not exist. Throws when it exists but
    // cannot be read, is a symbolic link or not a regular file, or holds more
    // than maxBytes (refused before reading).
    static std::optional<std::vector<uint8_t>> Read(const std::filesystem::path& file,
                                                    uintmax_t maxBytes = UINTMAX_MAX);

    static std::filesystem::path BackupOf(const std::filesystem::path& file);
    static std::filesystem::path TemporaryOf(const std::filesystem::path& file);
};
