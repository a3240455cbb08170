// The tool's ways out besides the bus: the socket BELLWICK_AGENT_SOCKET names and the one ssh
// forwards to ~/.bellwick/agent.sock, in that order and before the bus; a stale forwarded
// socket is cleared away, and nothing about them costs the tool its time or its silence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BusObserver.h"
#include "HookProcess.h"
#include "PrivateBus.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using Variables = std::map<std::string, std::string>;

// The zeroed struct and the copy of one byte less than the size keep sun_path terminated.
sockaddr_un addressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A socket that takes connections into its queue; what they wrote is read afterwards.
class LineSocket {
  public:
    // A listening socket queues connections, a stale one is a file with no listener behind it, and
    // a full one has a listener but no room in its queue.
    enum class State { listening, stale, full };

    // Binding creates the socket file and fails if the path is already taken, so the tests clear
    // the path before they reuse it.
    LineSocket(const fs::path& path, State state) {
        fs::create_directories(path.parent_path());
        // Non-blocking, so that accept() in lines() returns once the queue is empty instead of
        // waiting for another connection.
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un address = addressOf(path);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, state == State::full ? 0 : 16) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
        // Closing the descriptor doesn't unlink the file, and that leftover is just what a stale
        // socket is.
        if (state == State::stale) {
            ::close(fd_);
            fd_ = -1;
        }
        // A queue of one, taken: the next connect is refused with EAGAIN.
        while (state == State::full) {
            // The client is non-blocking too: a blocking connect would wait for room in the queue
            // and the loop would never end.
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                0) {
                ::close(client);
                break;
            }
            // Kept until the destructor runs, so the connections that fill the queue stay open
            // while the tool tries to get in.
            clients_.push_back(client);
        }
    }
    // Closes descriptors only; the socket file stays behind for the test to remove.
    ~LineSocket() {
        for (const int client : clients_) ::close(client);
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptors a second time.
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    // What the connections waiting in the queue wrote; the ones that wrote nothing (those that
    // fill a full queue) are left out.
    std::vector<std::string> lines() {
        std::vector<std::string> found;
        // A stale socket has no descriptor and gives no lines. Accepting empties the queue, so a
        // second call returns only what came in since the first.
        for (int connection; fd_ >= 0 && (connection = ::accept(fd_, nullptr, nullptr)) >= 0;) {
            std::string bytes;
            char chunk[2048];
            // The tool has exited by the time this runs, so its bytes are already here.
            // MSG_DONTWAIT matters for the clients that fill a queue: they are open but silent,
            // and a plain recv() would wait for them for ever.
            for (ssize_t n; (n = ::recv(connection, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
                bytes.append(chunk, static_cast<std::size_t>(n));
            ::close(connection);
            if (!bytes.empty()) found.push_back(bytes);
        }
        return found;
    }

  private:
    int fd_ = -1;
    std::vector<int> clients_;
};

// The name the kernel reports for this machine, which the line's host field must equal.
std::string hostName() {
    utsname names{};
    ::uname(&names);
    return names.nodename;
}

// Gives each test its own home and scratch folder, while the bus is shared. run() starts the tool
// with just the variables it is given, HOME and any sanitizer options, so a session bus or socket
// variable of the developer's own can't leak in.
class HookSocketTest : public ::testing::Test {
  protected:
    // Where the tool looks by itself, below the HOME that run() sets.
    fs::path forwarded() const { return home_ / ".bellwick/agent.sock"; }
    // Found only through BELLWICK_AGENT_SOCKET; its folder is one the tests can delete as a whole.
    fs::path named() const { return scratch_ / "mounted/agent.sock"; }

    HookResult run(Variables variables, const std::vector<std::string>& args = {"codex", "done"},
                   const std::string& input = "", const std::string& folder = {}) {
        // Points the tool at the temporary home, so it never touches a real ~/.bellwick. emplace()
        // would keep a HOME the caller had set.
        variables.emplace("HOME", home_.path().string());
        return HookProcess::run(args, HookProcess::environment(variables),
                                HookInputPlan{input, true}, {}, folder);
    }

    PrivateBus& bus_ = PrivateBus::shared();
    TempDir home_;
    TempDir scratch_;
};

TEST_F(HookSocketTest, TheNamedSocketThenTheForwardedOneThenTheBus) {
    using State = LineSocket::State;
    struct Case {
        const char* name;
        std::optional<State> namedSocket;  // none: the variable names a path with nothing
        // When false the variable is absent from the environment, which is not the same as set but
        // empty.
        bool variableSet;
        std::optional<State> forwardedSocket;  // none: no file there
        const char* heardBy;                   // "named", "forwarded" or "bus"
    };
    // Each way out is tried only after the ones before it failed. With the named queue full, for
    // instance, the connect is refused at once, the forwarded socket gets the line and the bus
    // stays silent.
    const Case cases[] = {
        {"both sockets", State::listening, true, State::listening, "named"},
        {"the named one gone", std::nullopt, true, State::listening, "forwarded"},
        {"the named one stale", State::stale, true, State::listening, "forwarded"},
        {"the named one's queue full", State::full, true, State::listening, "forwarded"},
        // A machine reached over ssh, whose own session bus no Bellwick listens on.
        {"only the forwarded one, beside a bus", std::nullopt, false, State::listening,
         "forwarded"},
        {"the forwarded one stale", std::nullopt, false, State::stale, "bus"},
        {"the forwarded one's queue full", std::nullopt, false, State::full, "bus"},
        {"neither", std::nullopt, false, std::nullopt, "bus"},
        {"neither, the variable empty", std::nullopt, false, std::nullopt, "bus"},
    };
    BusObserver observer(bus_.address());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Socket files outlive their LineSocket, and a leftover would make the next bind fail or
        // stand in for a socket the case wants missing.
        fs::remove_all(scratch_ / "mounted");
        fs::remove_all(home_ / ".bellwick");
        std::optional<LineSocket> namedSocket, forwardedSocket;
        if (c.namedSocket) namedSocket.emplace(named(), *c.namedSocket);
        if (c.forwardedSocket) forwardedSocket.emplace(forwarded(), *c.forwardedSocket);
        // The bus can be reached in every case, so its silence shows that a socket took the event,
        // not that there was no bus.
        Variables variables{{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}};
        if (c.variableSet) variables["BELLWICK_AGENT_SOCKET"] = named().string();
        // The last case is told apart by the end of its name: renaming it would drop the empty
        // variable and turn it into a copy of "neither".
        if (std::string(c.name).ends_with("empty")) variables["BELLWICK_AGENT_SOCKET"] = "";
        expectQuickAndSilent(run(variables));

        const std::string by = c.heardBy;
        const auto namedLines = namedSocket ? namedSocket->lines() : std::vector<std::string>{};
        const auto forwardedLines =
            forwardedSocket ? forwardedSocket->lines() : std::vector<std::string>{};
        const std::string line = "bellwick1 codex done host=";
        // All three ways are counted in each case, so an event sent twice fails just as a lost one
        // does.
        EXPECT_EQ(namedLines.size(), by == "named" ? 1u : 0u);
        EXPECT_EQ(forwardedLines.size(), by == "forwarded" ? 1u : 0u);
        // A match of rfind() at position 0 means that the text starts with the prefix; what
        // follows "host=" differs by machine.
        for (const auto& lines : {namedLines, forwardedLines})
            for (const auto& l : lines) EXPECT_EQ(l.rfind(line, 0), 0u) << l;
        EXPECT_EQ(observer.collect(by == "bus" ? 1 : 0).size(), by == "bus" ? 1u : 0u);
    }
}

TEST_F(HookSocketTest, AStaleForwardedSocketIsRemovedSoTheNextSshConnectionCanBindThere) {
    LineSocket stale(forwarded(), LineSocket::State::stale);
    // symlink_status() looks at the path itself and doesn't try to follow it.
    ASSERT_TRUE(fs::exists(fs::symlink_status(forwarded())));
    // With neither a bus address nor a socket variable, the stale file is all the tool finds, and
    // it must still end quietly.
    expectQuickAndSilent(run({}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(forwarded())));

    // The next connection's socket is there again, and takes the next event.
    LineSocket fresh(forwarded(), LineSocket::State::listening);
    // Had the stale file been left in place, the bind above would have failed and this event would
    // have had no listener.
    expectQuickAndSilent(run({}));
    EXPECT_EQ(fresh.lines().size(), 1u);
}

// The kept paths mark the limits of the clean-up: the file must be a socket, at the forwarded path
// itself and not behind a link.
TEST_F(HookSocketTest, OnlyAStaleForwardedSocketIsEverRemoved) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<fs::path> kept;
    };
    // Declared before the cases because their lambdas capture it by reference and fill it when
    // they run.
    std::optional<LineSocket> stale;
    const Case cases[] = {
        {"a stale socket the variable names (a bind mount is not the tool's to remove)",
         [&] { stale.emplace(named(), LineSocket::State::stale); },
         {named()}},
        {"a plain file at the forwarded path",
         [&] {
             fs::create_directories(forwarded().parent_path());
             std::ofstream(forwarded()) << "mine";
         },
         {forwarded()}},
        {"a folder at the forwarded path",
         [&] { fs::create_directories(forwarded()); },
         {forwarded()}},
        {"a link there to a stale socket elsewhere",
         [&] {
             // Following the link would find a stale socket, so this fails if the tool checks the
             // target's type and then removes either the link or the target.
             stale.emplace(named(), LineSocket::State::stale);
             fs::create_directories(forwarded().parent_path());
             fs::create_symlink(named(), forwarded());
         },
         {forwarded(), named()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch_ / "mounted");
        fs::remove_all(home_ / ".bellwick");
        stale.reset();
        c.arrange();
        // The variable is set in every case, also where nothing exists at its path, so the tool
        // goes on to the forwarded path each time.
        expectQuickAndSilent(run({{"BELLWICK_AGENT_SOCKET", named().string()}}));
        // A link counts as kept even if its target is gone, which is why both paths are listed for
        // that case.
        for (const auto& path : c.kept) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
}

TEST_F(HookSocketTest, TheLineCarriesTheMachineTheProjectAndWhatTheInputSays) {
    // One socket serves all the cases, since each call of lines() empties the queue.
    LineSocket socket(named(), LineSocket::State::listening);
    // A project folder with a space and a control character in its name.
    const fs::path project = scratch_ / "my project\x01";
    fs::create_directories(project);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string expected;  // after "host=<this machine>"
    };
    // The input's cwd goes before the working folder, and a slash at its end is ignored:
    // "/home/u/src/web app/" gives web%20app. The fields keep a fixed order, with the reminder
    // ahead of the message.
    const Case cases[] = {
        {"done: the session and the folder, for the reminder that may follow",
         {"claude", "done"},
         R"({"session_id":"9a1c","cwd":"/elsewhere/other"})",
         " project=other session=9a1c\n"},
        {"an agent that passes its event word: the same",
         {"codex", "done"},
         R"({"session_id":"c0d3","cwd":"/w/cli"})",
         " project=cli session=c0d3\n"},
        {"a permission prompt: session, message and the input's folder",
         {"claude", "notification"},
         R"({"session_id":"9a1c-77","cwd":"/home/u/src/web app/","message":"Claude needs )"
         R"(your permission to use Bash","notification_type":"permission_prompt"})",
         " project=web%20app session=9a1c-77 "
         "message=Claude%20needs%20your%20permission%20to%20use%20Bash\n"},
        {"the minute reminder says it is one",
         {"claude", "notification"},
         R"({"session_id":"9a1c","cwd":"/w/api","message":"Claude is waiting for your input",)"
         R"("notification_type":"idle_prompt"})",
         " project=api session=9a1c reminder=1 "
         "message=Claude%20is%20waiting%20for%20your%20input\n"},
        {"values of another type are left out",
         {"gemini", "notification"},
         R"({"session_id":7,"cwd":null,"message":["x"],"notification_type":"ToolPermission"})",
         " project=my%20project\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectQuickAndSilent(
            run({{"BELLWICK_AGENT_SOCKET", named().string()}}, c.args, c.input, project.string()));
        const auto lines = socket.lines();
        // Stops the test here if no line came, as lines[0] below needs one.
        ASSERT_EQ(lines.size(), 1u);
        const std::string start = "bellwick1 " + c.args[0] + " ";
        EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
        // In "bellwick1 codex done host=pc project=cli" the match is at 20 and the next space at
        // 28. The value then starts at 26, past the six characters of " host=", and is 28 - 20 - 6
        // = 2 long.
        const auto host = lines[0].find(" host=");
        ASSERT_NE(host, std::string::npos) << lines[0];
        const auto after = lines[0].find(' ', host + 1);
        ASSERT_NE(after, std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].substr(host + 6, after - host - 6), hostName());
        // Compares everything from the space after the host to the newline, so an extra field
        // fails as well as a missing one.
        EXPECT_EQ(lines[0].substr(after), c.expected);
    }
}

}  // namespace
}  // namespace bellwick::test
