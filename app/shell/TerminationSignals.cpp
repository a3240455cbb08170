/*
 * Carries signals from the signal handler into the event loop: onSignal writes the signal's number
 * to one end of a socket pair, a notifier watches the other end, and drain() hands each number to
 * the callback. The descriptors are global because a signal handler gets no object, so only one
 * instance may exist at a time.
 */
#include "shell/TerminationSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace bellwick {
namespace {

int signalFds[2] = {-1, -1};

// Runs in the middle of arbitrary code, so it sticks to write(), which is async-signal-safe, and
// restores errno for the code it interrupted.
void onSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] auto n = ::write(signalFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    // On failure no handler is installed and the descriptors stay at -1, which the destructor
    // checks. Non-blocking ends keep onSignal from hanging on a full buffer and let drain() stop.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalFds) != 0)
        return;
    notifier_ = new QSocketNotifier(signalFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP: a logout that ends the session's processes without asking them first.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (signalFds[0] < 0) return;
    // The handlers go first, so that no later signal writes to a closed descriptor.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(signalFds[0]);
    ::close(signalFds[1]);
    signalFds[0] = signalFds[1] = -1;
}

// Reads until the socket is empty, so signals that piled up get one call each; SIGTERM arrives as
// the byte 15.
void TerminationSignals::drain() {
    unsigned char byte = 0;
    while (::read(signalFds[0], &byte, 1) == 1)
        if (handler_) handler_(byte);
}

}  // namespace bellwick
