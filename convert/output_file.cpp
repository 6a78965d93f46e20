#include "convert/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace remitconv {

namespace {

// The temporary being written, for a signal that ends the program before the file is named
// or given up: its folder and name, and whether there is one. The mark is cleared before
// the name changes and set after, so that a handler never reads half a name.
struct PendingTemporary {
  volatile std::sig_atomic_t marked = 0;
  int folder = AT_FDCWD;
  std::array<char, PATH_MAX> name{};
};
PendingTemporary pending;  // NOLINT(*-avoid-non-const-global-variables): a signal's only way

void markPending(int folder, const std::string& name) {
  pending.marked = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (name.size() >= pending.name.size()) return;  // a path no file system takes
  std::memcpy(pending.name.data(), name.c_str(), name.size() + 1);
  pending.folder = folder;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pending.marked = 1;
}

void clearPending() {
  pending.marked = 0;
}

// SIGINT, SIGTERM, SIGHUP: the temporary goes, then the signal takes its default course, so
// that the caller sees the program ended by it.
extern "C" void removeAndResignal(int signal) {
  removePendingTemporary();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Opens the output for writing. A FIFO is opened for writing only, so that the run waits
// until a reader holds it: opened for reading and writing too, it would take the records
// at once, with nobody to read them. Anything else is created if missing.
int openOutputHandle(const FileCalls& files, const char* outputPath) {
  struct stat named {};
  if (::stat(outputPath, &named) == 0 && S_ISFIFO(named.st_mode)) {
    return files.open(outputPath, O_WRONLY | O_CLOEXEC, 0);
  }
  const int handle = files.open(outputPath, O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  struct stat opened {};
  if (handle >= 0 && ::fstat(handle, &opened) == 0 && S_ISFIFO(opened.st_mode)) {
    files.close(handle);  // became a FIFO since it was looked at
    return files.open(outputPath, O_WRONLY | O_CLOEXEC, 0);
  }
  return handle;
}

// Six characters of a temporary's name, different from one call to the next.
std::string uniqueSuffix(std::uint64_t attempt) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t mixed =
      static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (attempt * 0xBF58476D1CE4E5B9ULL);
  std::string suffix(6, 'x');
  for (char& c : suffix) {
    c = kLetters[mixed % kLetters.size()];
    mixed /= kLetters.size();
  }
  return suffix;
}

}  // namespace

OutputOpening openInPlace(const FileCalls& files, const char* path, const InputBytes& input) {
  OutputOpening opening;
  const auto fail = [&](StopCause cause, int error) {
    if (opening.handle >= 0) files.close(opening.handle);
    opening = {-1, cause, error};
    return opening;
  };
  if (namesAnInterchange(path)) return fail(StopCause::kOutputIsInterchange, 0);
  opening.handle = openOutputHandle(files, path);
  if (opening.handle < 0) return fail(StopCause::kOutputFile, errno);
  struct stat info {};
  if (::fstat(opening.handle, &info) != 0) return fail(StopCause::kOutputFile, errno);
  if (info.st_dev == input.device && info.st_ino == input.inode) {
    return fail(StopCause::kOutputFile, EEXIST);
  }
  if (S_ISREG(info.st_mode) && ::ftruncate(opening.handle, 0) != 0) {
    return fail(StopCause::kOutputFile, errno);
  }
  return opening;
}

int createReplacement(const FileCalls& files, int folder, std::string_view name,
                      Replacement& replacement) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string_view beside =
      slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
  replacement.folder = folder;
  replacement.name = name;
  constexpr std::uint64_t kAttempts = 100;
  for (std::uint64_t attempt = 0; attempt < kAttempts; ++attempt) {
    std::string temporary =
        std::string(beside) + "." + std::string(base) + "." + uniqueSuffix(attempt);
    const int handle =
        files.openAt(folder, temporary.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle >= 0) {
      markPending(folder, temporary);
      replacement.temporary = std::move(temporary);
      replacement.handle = handle;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int commitReplacement(const FileCalls& files, Replacement& replacement, Naming naming) {
  // A file system that cannot sync (EINVAL) keeps the bytes as written.
  int error = files.sync(replacement.handle) != 0 && errno != EINVAL ? errno : 0;
  const int closed = files.close(replacement.handle);
  replacement.handle = -1;
  if (error == 0 && closed != 0) error = errno;
  const char* temporary = replacement.temporary.c_str();
  const char* name = replacement.name.c_str();
  if (error == 0) {
    const bool named =
        naming == Naming::kReplace
            ? files.renameAt(replacement.folder, temporary, replacement.folder, name) == 0
            : files.linkAt(replacement.folder, temporary, name) == 0;
    if (!named) error = errno;
    if (named && naming == Naming::kReplace) {
      clearPending();
      return 0;  // the temporary is the file now
    }
  }
  files.unlinkAt(replacement.folder, temporary, 0);
  clearPending();
  return error;
}

void abandonReplacement(const FileCalls& files, Replacement& replacement) {
  if (replacement.handle >= 0) files.close(replacement.handle);
  replacement.handle = -1;
  if (!replacement.temporary.empty()) {
    files.unlinkAt(replacement.folder, replacement.temporary.c_str(), 0);
  }
  clearPending();
}

void removePendingTemporary() {
  if (pending.marked == 0) return;
  pending.marked = 0;
  ::unlinkat(pending.folder, pending.name.data(), 0);
}

void removeTemporaryOnSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // A signal the caller ignores (nohup's SIGHUP) stays ignored.
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeAndResignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace remitconv
