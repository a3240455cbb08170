#pragma once

#include <QProcess>
#include <map>
#include <optional>
#include <string>

namespace bellwick::test {

// The fake terminal (tests/helpers/fake_terminal): a window with a title, whose children are
// the commands it is given, as a terminal's shells are.
class FakeTerminal {
  public:
    FakeTerminal(const std::string& title, const std::map<std::string, std::string>& environment);
    ~FakeTerminal();
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    // The terminal's process once its window is up; none when it did not come up.
    std::optional<int> shown();
    // Runs a shell command as the terminal's child; its process, or none.
    std::optional<int> run(const std::string& command);
    int pid() const { return int(process_.processId()); }

  private:
    std::optional<int> answer(const char* word);

    QProcess process_;
};

}  // namespace bellwick::test
