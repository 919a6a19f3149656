#pragma once

// How quarrex meets the signals that would leave a half-written save behind.

namespace zq::cli {

// SIGINT, SIGTERM and SIGHUP remove the temporary file of a save under way
// and then end the process as they would have (a signal a parent set to be
// ignored stays ignored). SIGXFSZ is ignored, so a write past the file-size
// limit fails like a full disk and is reported as one instead of killing the
// process with its temporary file in place. Call once, early in main.
void InstallSaveSignalHandlers();

}  // namespace zq::cli
