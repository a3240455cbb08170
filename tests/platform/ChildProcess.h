#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace bellwick::test {

// A helper program for an adapter test (a bus daemon, a mock service), stopped with the
// object whatever happens in the test.
class BackgroundProcess {
  public:
    // Its standard output is discarded; mock daemons narrate every call there.
    BackgroundProcess(const std::vector<std::string>& argv,
                      const std::vector<std::string>& extraEnvironment = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool running() const;

  private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status, or -1 when it could not run or was killed.
int runProgram(const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment = {});

// Runs one test of this program again behind a launcher (a namespace, a preload wrapper).
// The child sees BELLWICK_TEST_CHILD set, so the test knows which side it is on.
int rerunThisTest(const std::vector<std::string>& launcher,
                  const std::vector<std::string>& extraEnvironment = {});
bool isRerunChild();

// Where a command lives on PATH (or empty); the system's python first, which has the
// test modules.
std::string findProgram(const std::string& name);

}  // namespace bellwick::test
