#include "close_signal.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace flatfour {

namespace {

// Nothing is ever saved, the X server destroys the window when the
// connection goes, and the drawing surface's shared memory is already marked
// for removal: ending on the spot loses nothing. It is also the only way
// that always works, since an Xlib call waiting on a server grabbed by the
// window manager never returns to look at a flag.
extern "C" void EndAtOnce(int)
{
    _exit(0);
}

}  // namespace

void EndOnCloseSignals()
{
    struct sigaction action {};
    action.sa_handler = EndAtOnce;
    sigfillset(&action.sa_mask);
    // A launcher may have left them blocked.
    sigset_t close_signals;
    sigemptyset(&close_signals);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&close_signals, signal_number);
        struct sigaction inherited {};
        sigaction(signal_number, nullptr, &inherited);
        if (signal_number != SIGTERM && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal_number, &action, nullptr);
    }
    sigprocmask(SIG_UNBLOCK, &close_signals, nullptr);
}

}  // namespace flatfour
