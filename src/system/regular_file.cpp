/*
 * Reads a whole file into memory only when it is a regular file no larger than a given limit;
 * otherwise it returns a status and an English reason instead of throwing. The path is checked
 * with stat before opening and again with fstat on the open descriptor, since the name may point
 * elsewhere in between. The read loop lets its buffer grow past the reported size, so a file that
 * grew meanwhile is still caught. Descriptor closes the file on every return.
 */
#include "system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace melvanda {

namespace {

RegularFile refused(RegularFile::Status status, std::string reason) {
    return {status, {}, std::move(reason)};
}

// ENOENT and ENOTDIR both mean nothing stands at the path, so they count as Missing; every other
// errno counts as Unreadable.
RegularFile systemError(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return refused(RegularFile::Status::Missing,
                       std::string("cannot be opened (") + std::strerror(error) + ")");
    }
    return refused(RegularFile::Status::Unreadable,
                   std::string("cannot be opened (") + std::strerror(error) + ")");
}

RegularFile notRegular(mode_t mode) {
    const char* kind = S_ISFIFO(mode)                   ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISDIR(mode)                  ? "a directory"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "of an unknown kind";
    return refused(RegularFile::Status::NotRegular,
                   std::string("is not a regular file (") + kind + ")");
}

std::string inUnits(std::uintmax_t bytes) {
    // Sizes of 1 MiB and up are shown in whole MiB, rounded down: 3,500,000 bytes reads as 3 MiB.
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                               : std::to_string(bytes) + " bytes";
}

RegularFile tooLarge(std::uintmax_t size, std::uintmax_t maxBytes) {
    return refused(RegularFile::Status::TooLarge, "is too large (" + inUnits(size) + "; at most " +
                                                      inUnits(maxBytes) + " are read)");
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

}  // namespace

RegularFile readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    // A look first, so that no FIFO or device is even opened: opening some devices does
    // something.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return systemError(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return notRegular(status.st_mode);
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        return tooLarge(static_cast<std::uintmax_t>(status.st_size), maxBytes);
    }
    // Something else may stand under the name by now: the open does not wait whatever it is,
    // and the descriptor's own status decides.
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        return systemError(errno);
    }
    if (fstat(file.fd, &status) != 0) {
        return systemError(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return notRegular(status.st_mode);
    }
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > maxBytes) {
        return tooLarge(size, maxBytes);
    }
    // One byte more than the file had tells a file that grew past the limit meanwhile.
    RegularFile result{RegularFile::Status::Read, {}, {}};
    result.bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == result.bytes.size()) {
            if (got > maxBytes) {
                return tooLarge(got, maxBytes);
            }
            // The buffer grows to twice what was read plus 4096, but never past maxBytes + 1, so a
            // full buffer can only mean the limit is exceeded. With size 100 and maxBytes 1000,
            // the 101-byte buffer fills and grows to 1001; filling that returns TooLarge.
            result.bytes.resize(std::min<std::uintmax_t>(maxBytes + 1, got * 2 + 4096));
        }
        const ssize_t n = read(file.fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            // A read cut short by a signal is tried again.
            if (errno == EINTR) {
                continue;
            }
            return refused(RegularFile::Status::Unreadable,
                           std::string("cannot be read (") + std::strerror(errno) + ")");
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Drops the extra byte and any unused growth, leaving exactly the bytes read.
    result.bytes.resize(got);
    return result;
}

}  // namespace melvanda
