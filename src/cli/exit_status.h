#pragma once
// What uvra-cli's exit status tells a script.

namespace cli {

enum ExitStatus : int {
  kDone = 0,           // everything asked for was done (and verified)
  kControllerFailure = 1,  // the controller or the link failed, or the adapter is in use
  kLogDamaged = 1,     // log check found the bench log damaged
  kBadInput = 2,       // bad input or usage: nothing was sent
  kNoAdapter = 3,      // no adapter found
  kInterrupted = 130,  // a settings write stopped by Ctrl-C before anything was committed
};

}  // namespace cli
