// A stand-in for a terminal emulator in the focus tests: one window with the title given, and
// the commands read from standard input run as its children, the way a terminal runs a shell.
//
//   fake_terminal <title>
//   stdin:  one shell command a line
//   stdout: "shown <pid>" once the window is up, "started <pid>" for each command
// At the end of its input it quits, and its commands end with it.
#include <unistd.h>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QLabel window(QString::fromLocal8Bit(argv[1]));
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("shown %d\n", int(::getpid()));
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, std::size_t(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const QString line = QString::fromStdString(pending.substr(0, end));
            pending.erase(0, end + 1);
            auto* child = new QProcess(&app);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->setStandardOutputFile(QProcess::nullDevice());
            child->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
            child->waitForStarted();
            std::printf("started %lld\n", static_cast<long long>(child->processId()));
            std::fflush(stdout);
        }
    });
    const int status = app.exec();
    for (auto* child : app.findChildren<QProcess*>()) {
        child->kill();
        child->waitForFinished(2000);
    }
    return status;
}
