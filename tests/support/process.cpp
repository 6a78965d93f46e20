/*
 * Starts a child process, collects what it prints and reports how it ended. runConverter only
 * supplies the program path; runProgram redirects the child's output, drains the pipe, waits, and
 * then reads the error file. That order matters, because a child blocked on a full pipe would
 * never end.
 */
#include "support/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace remitconv::testing {

std::string converterPath() {
  const char* fromEnvironment = std::getenv("REMITCONV_EXECUTABLE");
  // A variable that is set but empty counts as unset.
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                : REMITCONV_BUILT_EXECUTABLE;
}

ProcessResult runConverter(const std::vector<std::string>& arguments, bool goneConsole) {
  return runProgram(converterPath(), arguments, goneConsole);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         bool goneConsole) {
  // The pointers borrow from program and arguments, and the list must end in a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Standard error goes to a file, read once the child has ended.
  std::string errors =
      (std::filesystem::temp_directory_path() / "remitconv-stderr-XXXXXX").string();
  const int errorsHandle = ::mkstemp(errors.data());
  if (errorsHandle < 0) throw std::runtime_error("mkstemp");
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  // The child carries these out in the order added, so each dup2 must come before the close of its
  // source.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errorsHandle, STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errorsHandle);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored SIGPIPE would be inherited by the child; the set takes effect only with the
  // SETSIGDEF flag.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  if (goneConsole) {
    ::close(pipeEnds[0]);
    // The read end is closed before the spawn, so the child never has a reader; -1 makes the later
    // steps skip it.
    pipeEnds[0] = -1;
  }
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeEnds[1]);
  ::close(errorsHandle);
  if (spawned != 0) {
    std::filesystem::remove(errors);
    if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
    throw std::runtime_error("cannot start " + program);
  }
  ProcessResult result{-1, {}, {}};
  if (pipeEnds[0] >= 0) {
    char buffer[4096];
    // read returns 0 only once no write end is open, which is why the parent has closed its own by
    // now.
    for (ssize_t got = 0; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      result.standardOutput.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal, such as SIGPIPE, keeps the -1 set above.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  std::ostringstream written;
  written << std::ifstream(errors, std::ios::binary).rdbuf();
  result.standardError = written.str();
  std::filesystem::remove(errors);
  return result;
}

}  // namespace remitconv::testing
