#include "shell/cli/ContainerCommand.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/linux/agentsocket/UnixAgentSocket.h"
#include "shell/cli/CommandOutput.h"

namespace bellwick {
namespace {

// Where the container sees the socket's folder.
constexpr std::string_view containerFolder = "/run/bellwick";

// One word for a POSIX shell.
std::string quoted(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_-.,/=:@%+") == std::string::npos;
    if (plain) return word;
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int runContainerCommand(CommandContext& context, std::span<const std::string> arguments) {
    if (!arguments.empty())
        return usageError(context, "unexpected argument '" + arguments[0] + "'");
    if (!context.agentSocket)
        return failure(context,
                       "no runtime folder for the agent socket (XDG_RUNTIME_DIR is not set)");
    const std::filesystem::path socket = *context.agentSocket;
    const std::string folder = socket.parent_path().string();
    // The folder, not the socket, goes into the container: Bellwick makes its socket anew at
    // every start, and a mount of the old one would stay behind on it. It must exist before the
    // container starts, or docker makes it, as root's.
    std::string error;
    if (!UnixAgentSocket::prepareFolder(socket.parent_path(), error))
        return failure(context, error);

    const std::string inside = std::string(containerFolder) + "/" + socket.filename().string();
    const std::string mount =
        "type=bind,source=" + folder + ",target=" + std::string(containerFolder);
    const std::string variable = "BELLWICK_AGENT_SOCKET=" + inside;
    std::ostream& out = context.out;
    out << "Bellwick's agent socket is " << socket.string() << ".\n"
        << "A container reaches it through its folder, mounted at " << containerFolder
        << "\n(the folder: Bellwick makes the socket anew each time it starts), with the hook\n"
        << "tool pointed at it:\n\n"
        << "docker run / podman run:\n"
        << "  --mount " << quoted(mount) << " -e " << quoted(variable) << "\n\n"
        << "devcontainer.json:\n"
        << "  \"mounts\": [" << nlohmann::json(mount).dump() << "],\n"
        << "  \"containerEnv\": {\"BELLWICK_AGENT_SOCKET\": " << nlohmann::json(inside).dump()
        << "}\n\n"
        << "The container's processes must run as root or as a user mapped to yours (uid "
        << ::geteuid() << ").\n"
        << "The hook tool is one static program, "
        << shownPath(context.locations.home() / ".bellwick/bin/bellwick-hook", context.locations)
        << ":\nmount it too (read-only) and register it in the agent's hook settings inside\n"
           "the container.\n";
    if (!std::filesystem::exists(socket))
        context.err << "bellwick: note: Bellwick is not running; its socket appears when it "
                       "starts\n";
    return succeeded;
}

}  // namespace bellwick
