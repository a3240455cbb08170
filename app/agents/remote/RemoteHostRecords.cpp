/*
 * Turns the records of the hosts that were set up into JSON and back, and finds or drops them by
 * destination. A file that is no JSON object is an error as a whole, while a host without a
 * destination or a file change without a path is just left out. Callers load the records, change
 * them in memory and save them; save writes the whole document anew and merges nothing with what
 * is on disk by then.
 */
#include "agents/remote/RemoteHostRecords.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json paths(const std::vector<fs::path>& all) {
    json list = json::array();
    // The path's bytes go in as they are. If they are not UTF-8, nothing fails here but later in
    // dump, where save catches it.
    for (const auto& path : all) list.push_back(path.string());
    return list;
}

std::vector<fs::path> pathsFrom(const json& list) {
    std::vector<fs::path> all;
    if (list.is_array())
        for (const auto& item : list)
            if (item.is_string()) all.emplace_back(item.get<std::string>());
    return all;
}

// json() is null, so an absent hash is written as null and hashFrom reads it back as absent,
// distinct from an empty string.
json hashOrNull(const std::optional<std::string>& hash) { return hash ? json(*hash) : json(); }

std::optional<std::string> hashFrom(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::nullopt;
}

// Uses find and a type check because value() throws when the key holds another type; here that
// gives an empty string, as a missing key does.
std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json toJson(const FileChange& change) {
    return {{"path", change.path.string()},
            {"before", hashOrNull(change.before)},
            {"after", change.after},
            {"backupBefore", hashOrNull(change.backupBefore)},
            {"createdFolders", paths(change.createdFolders)}};
}

std::optional<FileChange> changeFrom(const json& object) {
    // The path is the one field a change cannot do without; absent hashes and folders have a
    // meaning of their own.
    if (!object.is_object() || text(object, "path").empty()) return std::nullopt;
    FileChange change;
    change.path = text(object, "path");
    change.before = hashFrom(object.value("before", json()));
    change.after = text(object, "after");
    change.backupBefore = hashFrom(object.value("backupBefore", json()));
    change.createdFolders = pathsFrom(object.value("createdFolders", json()));
    return change;
}

}  // namespace

fs::path RemoteHostRecords::file(const FileLocations& locations) {
    return locations.configHome() / "bellwick" / "remote-hosts.json";
}

std::optional<RemoteHostRecords> RemoteHostRecords::load(const Files& files, const fs::path& path,
                                                         std::string& error) {
    RemoteHostRecords records;
    const auto read = files.read(path);
    if (read.status == FileRead::Status::missing) return records;
    if (read.status == FileRead::Status::unreadable) {
        error = path.string() + " cannot be read: " + read.error.message();
        return std::nullopt;
    }
    // Without exceptions a failed parse gives a discarded value, which is not an object either. So
    // the one test below covers broken JSON as well as valid JSON of another shape, such as an
    // array.
    const json document = json::parse(read.bytes, nullptr, false);
    if (!document.is_object()) {
        error = path.string() + " holds no JSON object";
        return std::nullopt;
    }
    for (const auto& item : document.value("hosts", json::array())) {
        // find and erase go by destination, so an entry without one could not be asked for.
        if (!item.is_object() || text(item, "destination").empty()) continue;
        RemoteHostRecord host;
        host.destination = text(item, "destination");
        host.host = text(item, "host");
        host.nodename = text(item, "nodename");
        host.home = text(item, "home");
        host.socket = text(item, "socket");
        for (const auto& agent : item.value("agents", json::array()))
            if (agent.is_string()) host.agents.push_back(agent.get<std::string>());
        // The const operator[] needs a key that exists; the test before it has already found an
        // integer there.
        host.added =
            item.value("added", json()).is_number_integer() ? item["added"].get<std::int64_t>() : 0;
        host.toolExisted = item.value("toolExisted", false);
        host.createdFolders = pathsFrom(item.value("createdFolders", json()));
        // The agent's name lies in the same object as the fields of its change, because save adds
        // it to what toJson returns. Both sides must keep that shape.
        for (const auto& file : item.value("files", json::array()))
            if (auto change = changeFrom(file))
                host.files.push_back({text(file, "agent"), std::move(*change)});
        records.hosts.push_back(std::move(host));
    }
    if (auto it = document.find("sshConfig"); it != document.end())
        records.sshConfig = changeFrom(*it);
    return records;
}

std::error_code RemoteHostRecords::save(Files& files, const fs::path& path) const {
    json hostList = json::array();
    for (const auto& host : hosts) {
        json fileList = json::array();
        for (const auto& file : host.files) {
            auto entry = toJson(file.change);
            entry["agent"] = file.agent;
            fileList.push_back(std::move(entry));
        }
        hostList.push_back({{"destination", host.destination},
                            {"host", host.host},
                            {"nodename", host.nodename},
                            {"home", host.home.string()},
                            {"socket", host.socket.string()},
                            {"agents", host.agents},
                            {"added", host.added},
                            {"toolExisted", host.toolExisted},
                            {"createdFolders", paths(host.createdFolders)},
                            {"files", std::move(fileList)}});
    }
    json document{{"hosts", std::move(hostList)}};
    if (sshConfig) document["sshConfig"] = toJson(*sshConfig);
    // The folder comes first, as the file is written into it and a first save may find none.
    if (auto error = files.createDirectories(path.parent_path())) return error;
    std::string bytes;
    // dump throws on a string that is not valid UTF-8, which a path can hold. Since the bytes are
    // made before the write begins, the records on disk stay as they were.
    try {
        bytes = document.dump(2) + "\n";
    } catch (const json::exception&) {
        return std::make_error_code(std::errc::illegal_byte_sequence);
    }
    return files.writeAtomically(path, bytes, {.newMode = 0600});
}

std::optional<RemoteHostRecords> loadRecords(const RemoteSetupPorts& ports, RemoteSteps& steps,
                                             std::string_view afterFailure) {
    std::string error;
    auto records =
        RemoteHostRecords::load(ports.files, RemoteHostRecords::file(ports.locations), error);
    // The two texts are joined with nothing between them, so afterFailure must bring its own
    // separator, as "; nothing was changed" does.
    if (!records) steps.failed(error + std::string(afterFailure));
    return records;
}

// The pointer leads into hosts: erasing an entry or adding one can leave it dangling, so copy the
// record if it is needed after that. Null when no entry has this destination.
RemoteHostRecord* RemoteHostRecords::find(std::string_view destination) {
    const auto it = std::find_if(hosts.begin(), hosts.end(),
                                 [&](const auto& h) { return h.destination == destination; });
    return it == hosts.end() ? nullptr : &*it;
}

// Changes the records in memory only, until save; a destination that is not there is no error.
void RemoteHostRecords::erase(std::string_view destination) {
    std::erase_if(hosts, [&](const auto& h) { return h.destination == destination; });
}

}  // namespace bellwick
