// A table stream that cannot be decoded. The message names the record and the
// byte offset where decoding stopped: "ClassWithId at byte 1234: ...".
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace nrbf {

class Error : public std::runtime_error {
public:
    Error(const std::string& record, size_t offset, const std::string& what)
        : std::runtime_error(record + " at byte " + std::to_string(offset) + ": " + what),
          record_(record),
          offset_(offset) {}

    const std::string& record() const { return record_; }
    size_t offset() const { return offset_; }

private:
    std::string record_;
    size_t offset_;
};

}  // namespace nrbf
