// The end of the program by a signal: SIGTERM, SIGINT and SIGHUP (a closed
// terminal) end it at once with status 0, whatever it is doing.
#pragma once

namespace flatfour {

// Installs the handlers; the first thing main does. A signal the program
// was started with ignored (SIGINT for a background job, SIGHUP under
// nohup) stays ignored, as the one who started it asked.
void EndOnCloseSignals();

}  // namespace flatfour
