// SIGTERM and SIGINT close the program as Escape does. The first one asks
// for the close, which the next event pass serves; a second one ends the
// program the default way, in case the first cannot be served.
#pragma once

namespace flatfour {

// Installs the handlers.
void CatchCloseSignals();

// Whether a close signal has come.
bool CloseRequested();

}  // namespace flatfour
