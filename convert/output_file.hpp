// How the programs write their files, in one of two ways, through the file calls that
// the fault tests replace:
// - in place: the converter's contract. The output is created or truncated before the
//   message is inspected, written as the records come, and what was written before a
//   failure stays (a batch job reads the result, never a half file as a whole one). A FIFO
//   is written as a stream.
// - replaced whole: remitconv-pain001's file and the splitter's parts. The bytes go to a
//   temporary file beside the target (created for its owner only, never through a link),
//   which is synced, closed and then renamed over the target, or linked to a name no file
//   has yet; on any failure the temporary goes and the target stays as it was.
#pragma once

#include <fcntl.h>

#include <string>
#include <string_view>

#include "convert/file_access.hpp"
#include "convert/walk.hpp"

namespace remitconv {

// Why an output cannot be opened in place: the cause for the walk's stop, with the
// system's error (EEXIST: the output is the input itself).
struct OutputOpening {
  int handle = -1;
  StopCause cause = StopCause::kFinished;
  int systemError = 0;

  bool opened() const { return handle >= 0; }
};

// Opens the output to be written in place: never a file that holds an interchange or that
// is the input (either is refused untouched), a FIFO for writing only (the run waits for a
// reader), anything else created if missing (read and write for the owner) and truncated.
OutputOpening openInPlace(const FileCalls& files, const char* path, const InputBytes& input);

// A file replaced whole: its folder (AT_FDCWD for a path of the working folder), its
// name in that folder, and the temporary file written in its stead.
struct Replacement {
  int folder = AT_FDCWD;
  std::string name;
  std::string temporary;
  int handle = -1;
};

// Whether the target may exist: replaced, or only made when no file has its name (EEXIST
// otherwise).
enum class Naming : std::uint8_t { kReplace, kOnlyNew };

// Creates the temporary ".NAME.XXXXXX" beside the name: 0, or the system's error.
int createReplacement(const FileCalls& files, int folder, std::string_view name,
                      Replacement& replacement);

// Syncs and closes the temporary and gives it the name: 0, or the system's error, the
// temporary then removed.
int commitReplacement(const FileCalls& files, Replacement& replacement, Naming naming);

// Closes and removes the temporary of a replacement that is given up.
void abandonReplacement(const FileCalls& files, Replacement& replacement);

// A program that replaces files whole calls this first: SIGINT, SIGTERM and SIGHUP (unless
// ignored) then remove the temporary being written before they end the program.
void removeTemporaryOnSignals();

// What those signals do first, for the tests: the temporary being written, removed.
void removePendingTemporary();

}  // namespace remitconv
