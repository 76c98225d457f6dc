// What spixfer's exit status tells a batch file or CI job.
#pragma once

namespace spixfer {

enum ExitStatus : int {
  kExitDone = 0,
  kExitUsage = 1,        // bad usage or input; nothing was sent
  kExitNoLibrary = 2,    // LYNTOX.DLL not found or lacking a function
  kExitAdapter = 3,      // the adapter did not open or a library call refused
  kExitMismatch = 4,     // received bytes differ from the expectation
  kExitInterrupted = 5,  // Ctrl+C or Ctrl+Break ended transfers before their end
};

}  // namespace spixfer
