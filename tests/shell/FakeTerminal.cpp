/*
 * Talks to a helper process in lines: commands go to its standard input, and each reply on its
 * standard output is a word and a number. The first reply belongs to shown(), so call that before
 * run().
 */
#include "FakeTerminal.h"

#include <QProcessEnvironment>

namespace bellwick::test {

FakeTerminal::FakeTerminal(const std::string& title,
                           const std::map<std::string, std::string>& environment) {
    QProcessEnvironment env;
    for (const auto& [key, value] : environment)
        env.insert(QString::fromStdString(key), QString::fromStdString(value));
    process_.setProcessEnvironment(env);
    // Error output goes to the test's own, apart from the replies.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(BELLWICK_FAKE_TERMINAL_PATH), {QString::fromStdString(title)});
}

// The end of its input ends the terminal and what runs in it.
FakeTerminal::~FakeTerminal() {
    process_.closeWriteChannel();
    if (process_.waitForFinished(5000)) return;
    process_.kill();
    process_.waitForFinished(5000);
}

std::optional<int> FakeTerminal::answer(const char* word) {
    const QByteArray prefix = QByteArray(word) + ' ';
    // A read may bring half a line, so this waits for a whole one; the 15 seconds apply to each
    // wait.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(15000)) return std::nullopt;
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith(prefix)) return std::nullopt;
    // For "started 4711" the prefix is "started ", which leaves 4711.
    return line.mid(prefix.size()).toInt();
}

std::optional<int> FakeTerminal::shown() {
    if (!process_.waitForStarted(10000)) return std::nullopt;
    return answer("shown");
}

std::optional<int> FakeTerminal::run(const std::string& command) {
    process_.write(QByteArray::fromStdString(command + "\n"));
    return answer("started");
}

}  // namespace bellwick::test
