#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace vgademo {
namespace {

// Why a path of this kind is refused; nullptr for a regular file.
const char* RefusalOf(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// The path with its links followed, or itself where it cannot be resolved.
std::string Resolved(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string text = resolved;
  std::free(resolved);
  return text;
}

// The file that `path` names once its links are followed, checked to be a
// regular file or a new name in an existing directory. Never opens it, so a
// FIFO without a reader cannot block the program.
bool ResolveTarget(const std::string& path, std::string& target, std::string& error) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT) {
      error = std::strerror(errno);
      return false;
    }
    target = path;  // a new name; its directory is checked when the file is made
    return true;
  }
  if (S_ISLNK(named.st_mode)) {
    // A link to a regular file is written through: the link stays and its
    // file takes the new data.
    struct stat linked {};
    if (stat(path.c_str(), &linked) != 0) {
      error = errno == ENOENT ? "is a link to nothing" : std::strerror(errno);
      return false;
    }
    if (const char* refusal = RefusalOf(linked.st_mode)) {
      error = std::string("is a link to something that ") + refusal;
      return false;
    }
    target = Resolved(path);
    return true;
  }
  if (const char* refusal = RefusalOf(named.st_mode)) {
    error = refusal;
    return false;
  }
  target = path;
  return true;
}

// The directory part of a path, ending in '/', or "" for the working one.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The kernel's own file systems show its state as files: none can keep data.
bool OnKernelFileSystem(const std::string& directory) {
  const std::string real = Resolved(directory.empty() ? "." : directory) + "/";
  return real.rfind("/proc/", 0) == 0 || real.rfind("/sys/", 0) == 0;
}

#if !defined(__EMSCRIPTEN__)
// The names of a file's extended attributes (its ACL among them); empty
// where the file system has none.
std::vector<std::string> AttributeNames(int descriptor) {
  std::vector<std::string> names;
  const ssize_t size = flistxattr(descriptor, nullptr, 0);
  if (size <= 0) return names;
  std::vector<char> list(static_cast<std::size_t>(size));
  const ssize_t got = flistxattr(descriptor, list.data(), list.size());
  for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(list.data() + at)) + 1) {
    names.emplace_back(list.data() + at);
  }
  return names;
}

// Gives `to` exactly the extended attributes of `from`: the ACL a new file
// took from its directory's default gives way to the target's own.
bool CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from);
  for (const std::string& name : AttributeNames(to)) {
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : wanted) {
    const ssize_t size = fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t got = fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0 || fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
  }
  return true;
}
#else
bool CopyAttributes(int, int) { return true; }  // Node's file system has none to copy
#endif

// A short name of the program's own beside the target, which may itself be
// as long as a name can be; `take` makes it and fails with EEXIST where the
// name is already there, and another is tried.
template <typename Take>
bool TakeShortName(const std::string& directory, std::string& name, Take take) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory + ".vgademo-";
    for (int i = 0; i < 8; ++i) name += kLetters[entropy() % (sizeof kLetters - 1)];
    if (take(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// Writes all of `size` bytes; false with errno set when it could not.
bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(descriptor, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // a new name, its directory resolved
};

Identity IdentityOf(const std::string& path) {
  Identity identity;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity = {true, status.st_dev, status.st_ino, ""};
  } else {
    const std::string directory = DirectoryOf(path);
    identity.name = Resolved(directory.empty() ? "." : directory) + "/" + path.substr(directory.size());
  }
  return identity;
}

}  // namespace

// How the data reaches the target.
struct OutputFile::Plan {
  std::string target;     // the file written, links followed
  std::string directory;  // its directory, ending in '/', or ""
  bool targetExisted = false;
  int descriptor = -1;    // the new file's, under stream_
  bool unnamed = false;   // made by O_TMPFILE: linked in at the commit
  std::string temporary;  // the new file's name, when it has one
  int inPlace = -1;       // the target itself, written in place at the commit from the staged data

  ~Plan() {
    if (!temporary.empty()) unlink(temporary.c_str());
    if (inPlace >= 0) close(inPlace);
  }

  // A new file in the target's directory; false with errno set when there
  // can be none.
  bool MakeNewFile() {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    const int made = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (made >= 0) {
      descriptor = made;
      unnamed = true;
      return true;
    }
    // Only a file system that makes no unnamed files is worth the other way.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
#endif
    // 0666 as any new file: the umask or the directory's default ACL decides.
    return TakeShortName(directory, temporary, [&](const std::string& name) {
      descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      return descriptor >= 0;
    });
  }

  // Gives the new file the target's owner, group, mode and attributes;
  // false when any of it cannot be.
  bool LikeTarget(const struct stat& existing) {
    const int source = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat made {};
    const bool like = fstat(descriptor, &made) == 0 &&
                      ((made.st_uid == existing.st_uid && made.st_gid == existing.st_gid) ||
                       fchown(descriptor, existing.st_uid, existing.st_gid) == 0) &&
                      fchmod(descriptor, existing.st_mode & 07777) == 0 &&
                      source >= 0 && CopyAttributes(source, descriptor);
    if (source >= 0) close(source);
    return like;
  }

  void DropNewFile() {
    close(descriptor);
    descriptor = -1;
    unnamed = false;
    if (!temporary.empty()) unlink(temporary.c_str());
    temporary.clear();
  }

  // Puts the new file at the target's name; false with errno set.
  bool LinkIn() {
    if (unnamed) {
      const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
      const auto link = [&](const std::string& name) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
      };
      // A new name takes the file at once; an existing one is replaced
      // whole by a rename from a short name of the program's own.
      if (!targetExisted && link(target)) return true;
      if (!targetExisted && errno != EEXIST) return false;
      if (!TakeShortName(directory, temporary, link)) return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) return false;
    temporary.clear();
    return true;
  }

  // Copies the staged data over the target's; false with errno set.
  bool WriteInPlace(int staged) {
    if (lseek(staged, 0, SEEK_SET) != 0 || ftruncate(inPlace, 0) != 0) return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t got = read(staged, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) break;
      if (!WriteAll(inPlace, buffer.data(), static_cast<std::size_t>(got))) return false;
    }
    return fsync(inPlace) == 0;
  }
};

OutputFile::OutputFile(std::unique_ptr<Plan> plan) : plan_(std::move(plan)), stream_(nullptr) {}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, std::string& error) {
  auto plan = std::make_unique<Plan>();
  if (!ResolveTarget(path, plan->target, error)) return nullptr;
  plan->directory = DirectoryOf(plan->target);
  if (OnKernelFileSystem(plan->directory)) {
    error = "is on a kernel file system (/proc or /sys), which keeps no files";
    return nullptr;
  }
  struct stat existing {};
  plan->targetExisted = stat(plan->target.c_str(), &existing) == 0;
  // As the shell's > refuses it: a file the user may not write, whoever owns the directory.
  if (plan->targetExisted && faccessat(AT_FDCWD, plan->target.c_str(), W_OK, AT_EACCESS) != 0) {
    error = std::string("the file is not writable: ") + std::strerror(errno);
    return nullptr;
  }
  // Other hard links would keep the old data under their names.
  bool replace = !plan->targetExisted || existing.st_nlink == 1;
  int whyNot = 0;
  if (replace && !plan->MakeNewFile()) {
    whyNot = errno;
    replace = false;
  }
  if (replace && plan->targetExisted && !plan->LikeTarget(existing)) {
    plan->DropNewFile();
    replace = false;
  }
  std::FILE* stream = nullptr;
  if (replace) {
    stream = fdopen(plan->descriptor, "wb");
  } else if (!plan->targetExisted) {
    // Named, unless it is missing: the system's words say that.
    error = whyNot == ENOENT ? std::strerror(whyNot)
                             : "its directory " + (plan->directory.empty() ? std::string("./") : plan->directory) +
                                   " takes no new file: " + std::strerror(whyNot);
    return nullptr;
  } else {
    // In place: the data waits in an unnamed file of its own until it is all there.
    plan->inPlace = open(plan->target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat opened {};
    if (plan->inPlace < 0 || fstat(plan->inPlace, &opened) != 0) {
      error = std::string("the file is not writable: ") + std::strerror(errno);
      return nullptr;
    }
    if (const char* refusal = RefusalOf(opened.st_mode)) {
      error = refusal;
      return nullptr;
    }
    stream = std::tmpfile();
  }
  if (stream == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  auto file = std::unique_ptr<OutputFile>(new OutputFile(std::move(plan)));
  file->stream_ = stream;
  return file;
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool OutputFile::Commit(std::string& error) {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  Plan& plan = *plan_;
  bool written = false;
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream)) {
    error = errno != 0 ? std::strerror(errno) : "a write failed";
  } else if (plan.inPlace >= 0 ? !plan.WriteInPlace(fileno(stream)) : fsync(fileno(stream)) != 0 || !plan.LinkIn()) {
    error = std::strerror(errno);
  } else {
    written = true;
  }
  if (std::fclose(stream) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  return written;
}

bool SameFile(const std::string& first, const std::string& second) {
  const Identity a = IdentityOf(first), b = IdentityOf(second);
  if (a.exists != b.exists) return false;
  return a.exists ? a.device == b.device && a.inode == b.inode : a.name == b.name;
}

bool IsStandardOutput(const std::string& path) {
  // By name too: where the file system is Node's, the descriptor's own file
  // is not the one these names stand for.
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    if (path == name) return true;
  }
  struct stat output {}, named {};
  return fstat(STDOUT_FILENO, &output) == 0 && stat(path.c_str(), &named) == 0 && output.st_dev == named.st_dev &&
         output.st_ino == named.st_ino;
}

}  // namespace vgademo
