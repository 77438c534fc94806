#include "platform/linux/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/linux/posix_error.h"

namespace kavren::posix {
namespace {

struct DirHandle {
  DIR* dir;
  ~DirHandle() {
    if (dir != nullptr) closedir(dir);
  }
};

struct FdHandle {
  int fd;
  ~FdHandle() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

FileKind PosixFiles::kind(const std::string& path) const {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FileKind::missing;
  if (S_ISDIR(st.st_mode)) return FileKind::directory;
  if (S_ISREG(st.st_mode)) return FileKind::file;
  return FileKind::other;
}

namespace {

Result<void> list_dir(const std::string& path, const std::function<bool(const DirEntry&)>& visit,
                      bool sizes) {
  DirHandle handle{opendir(path.c_str())};
  if (handle.dir == nullptr) return errno_error(errno);
  const int dir_fd = dirfd(handle.dir);
  DirEntry entry;
  while (true) {
    errno = 0;
    dirent* d = readdir(handle.dir);
    if (d == nullptr) break;  // the end, or an error that ends the listing
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    entry.name = d->d_name;
    entry.size = 0;
    if (!sizes && d->d_type != DT_UNKNOWN) {
      entry.directory = d->d_type == DT_DIR;
      entry.name_surrogate = d->d_type == DT_LNK;
    } else {
      struct stat st {};
      // An entry that vanished or cannot be read is skipped, as a listing error.
      if (fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      entry.directory = S_ISDIR(st.st_mode);
      entry.name_surrogate = S_ISLNK(st.st_mode);
      entry.size = static_cast<std::uint64_t>(st.st_size);
    }
    if (!visit(entry)) break;
  }
  return {};
}

}  // namespace

Result<void> PosixFiles::list(const std::string& path,
                              const std::function<bool(const DirEntry&)>& visit) const {
  return list_dir(path, visit, true);
}

Result<void> PosixFiles::list_without_sizes(
    const std::string& path, const std::function<bool(const DirEntry&)>& visit) const {
  return list_dir(path, visit, false);
}

Result<std::string> PosixFiles::canonical(const std::string& path) const {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return errno_error(errno);
  std::string out(resolved);
  std::free(resolved);
  return out;
}

Result<std::string> PosixFiles::read_file(const std::string& path) const {
  FdHandle file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return errno_error(errno);
  std::string out;
  char buffer[16384];
  while (true) {
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

Result<void> PosixFiles::create_dirs(const std::string& path) const {
  std::string so_far;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    so_far = path.substr(0, end);
    i = end + 1;
    if (so_far.empty()) continue;
    if (mkdir(so_far.c_str(), 0777) != 0 && errno != EEXIST) return errno_error(errno);
  }
  if (kind(path) != FileKind::directory) return errno_error(EEXIST);
  return {};
}

Result<void> PosixFiles::write_file(const std::string& path,
                                    std::span<const std::uint8_t> bytes) const {
  FdHandle file{open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (file.fd < 0) return errno_error(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(file.fd) != 0) {
    file.fd = -1;
    return errno_error(errno);
  }
  file.fd = -1;
  return {};
}

}  // namespace kavren::posix
