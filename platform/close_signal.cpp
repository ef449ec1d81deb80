#include "close_signal.h"

#include <csignal>

namespace flatfour {

namespace {

volatile std::sig_atomic_t g_close_requested = 0;

extern "C" void OnCloseSignal(int signal_number)
{
    g_close_requested = 1;
    std::signal(signal_number, SIG_DFL);
}

}  // namespace

void CatchCloseSignals()
{
    std::signal(SIGTERM, OnCloseSignal);
    std::signal(SIGINT, OnCloseSignal);
}

bool CloseRequested()
{
    return g_close_requested != 0;
}

}  // namespace flatfour
