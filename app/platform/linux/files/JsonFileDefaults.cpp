#include "platform/linux/files/JsonFileDefaults.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>

#include "platform/linux/files/DefaultsFileParser.h"
#include "platform/linux/files/PosixFiles.h"

namespace fs = std::filesystem;
// Ordered, so a document kept as JSON reads back with its members in their order.
using json = nlohmann::ordered_json;

namespace bellwick {
namespace {

constexpr const char* dataKey = "$data";
// Values no deeper are written one element a line; the battery thresholds are 3 deep.
constexpr int prettyDepth = 4;

// Exactly one member is required, so {"$data": "x", "a": 1} is an ordinary object and not encoded
// bytes.
bool isDataObject(const json& value) {
    return value.is_object() && value.size() == 1 && value.contains(dataKey);
}

// The document, none when the text is no JSON or nests deeper than `limit`, in which case no
// value that deep is ever built.
json parseWithin(std::string_view text, int limit) {
    bool deep = false;
    auto document = json::parse(
        text,
        [&](int depth, json::parse_event_t event, json&) {
            const bool opens = event == json::parse_event_t::object_start ||
                               event == json::parse_event_t::array_start;
            if (opens && depth + 1 > limit) deep = true;
            return !deep;
        },
        false);
    return deep ? json(json::value_t::discarded) : document;
}

// How deep its arrays and objects nest; a scalar is 0.
int depthOf(const json& value) {
    int deepest = 0;
    if (value.is_structured())
        for (const auto& element : value) deepest = std::max(deepest, depthOf(element));
    return value.is_structured() ? deepest + 1 : 0;
}

// Data that is a JSON array or object is kept as itself, when reading it back gives the very
// same bytes and it fits in the file as a member; anything else (scalars read back as other
// types) stays base64.
std::optional<json> asDocument(const Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto document = parseWithin(text, configNestingLimit - 1);
    if (document.is_discarded() || !(document.is_array() || document.is_object()) ||
        isDataObject(document))
        return std::nullopt;
    try {
        if (document.dump() != text) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return document;
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

json toJson(const DefaultsValue& value) {
    struct Visitor {
        json operator()(bool b) const { return b; }
        json operator()(double d) const { return d; }
        json operator()(const std::string& s) const { return s; }
        json operator()(const StringList& list) const { return list; }
        json operator()(const Bytes& bytes) const {
            if (auto document = asDocument(bytes)) return *document;
            QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
            return json{{dataKey, raw.toBase64().toStdString()}};
        }
    };
    return std::visit(Visitor{}, value);
}

// Strings are moved out of the member, which is left intact only when it is of another shape.
std::optional<DefaultsValue> fromJson(json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::move(value.get_ref<std::string&>());
    if (value.is_array()) {
        const bool strings = std::all_of(value.begin(), value.end(),
                                         [](const json& element) { return element.is_string(); });
        if (!strings) return std::nullopt;
        StringList list;
        list.reserve(value.size());
        for (auto& element : value) list.push_back(std::move(element.get_ref<std::string&>()));
        return list;
    }
    if (isDataObject(value) && value[dataKey].is_string()) {
        const auto& text = value[dataKey].get_ref<const std::string&>();
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return Bytes(decoded.decoded.begin(), decoded.decoded.end());
    }
    return std::nullopt;
}

// Paths are bytes on Linux; one that is not UTF-8 must not cost the whole file. Indented as
// a member of the top level.
std::string dumped(const json& value, int indent) {
    auto text = value.dump(indent, ' ', false, json::error_handler_t::replace);
    if (indent < 0) return text;
    std::string nested;
    for (char c : text) {
        nested += c;
        if (c == '\n') nested.append(static_cast<std::size_t>(indent), ' ');
    }
    return nested;
}

std::string utcStamp() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Signal 0 only tests for existence. A process of another user gives EPERM, not ESRCH, and so
// counts as alive.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

JsonFileDefaults::JsonFileDefaults(Files& files, fs::path file, Log* log,
                                   std::future<DefaultsFileContents> ahead)
    : files_(files), file_(std::move(file)), log_(log) {
    load(std::move(ahead));
    // A folder that did not answer is left alone.
    if (lastWriteError_ != FileError::noAnswer) removeStaleTempFiles();
}

fs::path JsonFileDefaults::defaultFile(const FileLocations& locations) {
    return locations.configHome() / "bellwick" / "defaults.json";
}

DefaultsFileContents JsonFileDefaults::readContents(const Files& files, const fs::path& file) {
    DefaultsFileContents contents;
    auto read = files.read(file);
    contents.status = read.status;
    contents.error = read.error;
    if (read.status != FileRead::Status::ok) return contents;
    auto members =
        DefaultsFileParser::parse(read.bytes, &fromJson, configNestingLimit, &contents.tooDeep);
    if (!members) return contents;
    contents.isObject = true;
    contents.values = std::move(members->values);
    contents.foreign = std::move(members->foreign);
    return contents;
}

std::future<DefaultsFileContents> JsonFileDefaults::readAhead(fs::path file) {
    return std::async(std::launch::async, [file = std::move(file)] {
        PosixFiles files;
        return readContents(files, file);
    });
}

void JsonFileDefaults::load(std::future<DefaultsFileContents> ahead) {
    auto contents = ahead.valid() ? ahead.get() : readContents(files_, file_);
    if (contents.status == FileRead::Status::missing) return;
    if (contents.error == FileError::noAnswer) {
        // Nothing of it is known: it stays as it is, and so does everything beside it.
        writable_ = false;
        lastWriteError_ = contents.error;
        log("Bellwick: " + file_.string() +
            " is on a network file system that did not answer; using the defaults, and settings "
            "will not be saved");
        return;
    }
    if (contents.status == FileRead::Status::unreadable) {
        if (contents.error == FileError::notRegularFile)
            moveAside("is not a regular file");
        else if (contents.error == FileError::tooLarge)
            moveAside("is larger than " + std::to_string(configFileLimit >> 20U) + " MiB");
        else
            moveAside("could not be read (" + contents.error.message() + ")");
        return;
    }
    if (contents.tooDeep) {
        moveAside("nests deeper than " + std::to_string(configNestingLimit) + " levels");
        return;
    }
    if (!contents.isObject) {
        moveAside("is not a JSON object");
        return;
    }
    values_ = std::move(contents.values);
    foreign_ = std::move(contents.foreign);
}

void JsonFileDefaults::moveAside(std::string_view why) {
    const auto base = file_.string() + ".corrupt-" + utcStamp();
    std::error_code ec;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        fs::path target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        ec = files_.rename(file_, target, IfExists::fail);
        if (!ec) {
            setAside_ = target;
            log("Bellwick: " + file_.string() + " " + std::string(why) + "; moved to " +
                target.string() + ", using the defaults");
            return;
        }
        if (ec != std::errc::file_exists) break;
    }
    // Never overwrite what we could not keep safe elsewhere.
    writable_ = false;
    log("Bellwick: " + file_.string() + " " + std::string(why) + " and could not be moved aside (" +
        ec.message() + "); settings will not be saved");
}

// Writers killed between creating and renaming their temp file leave it behind.
void JsonFileDefaults::removeStaleTempFiles() {
    const auto prefix = file_.filename().string() + ".tmp-";
    for (const auto& entry : files_.list(file_.parent_path()).entries) {
        const auto name = entry.path.filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string_view rest(name);
        rest.remove_prefix(prefix.size());
        pid_t pid = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (error != std::errc() || end == rest.data() || pid <= 0 || pid == ::getpid()) continue;
        if (processGone(pid)) (void)files_.remove(entry.path);
    }
}

// Looks in values_ only, so a foreign member reads as absent here even where data() returns its
// text.
std::optional<DefaultsValue> JsonFileDefaults::value(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Bytes stored as a JSON document come back from the file as a string list or a foreign member,
// and are turned into compact text again here. The bytes ["a"] load as a list of one string and
// return as ["a"].
std::optional<Bytes> JsonFileDefaults::data(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) {
        if (const auto* bytes = std::get_if<Bytes>(&it->second)) return *bytes;
        // An array of strings, or an empty one, is a document too.
        if (const auto* list = std::get_if<StringList>(&it->second))
            return textBytes(json(*list).dump(-1, ' ', false, json::error_handler_t::replace));
        return std::nullopt;
    }
    auto it = foreign_.find(std::string(key));
    // Foreign scalars such as null, and $data objects that did not decode, give nothing.
    if (it == foreign_.end() || !(it->is_array() || (it->is_object() && !isDataObject(*it))))
        return std::nullopt;
    return textBytes(it->dump(-1, ' ', false, json::error_handler_t::replace));
}

void JsonFileDefaults::update(const std::vector<std::pair<std::string, DefaultsValue>>& values,
                              const std::vector<std::string>& removals) {
    for (const auto& [key, v] : values) {
        values_.insert_or_assign(key, v);
        foreign_.erase(key);
    }
    for (const auto& key : removals) {
        values_.erase(key);
        foreign_.erase(key);
    }
    if (!writable_) {
        if (!lastWriteError_)
            lastWriteError_ = std::make_error_code(std::errc::operation_not_permitted);
        return;
    }

    // Members in key order, as they always were, one a line. Other programs' values are
    // written compact, so that the file grows with their size and not with their depth.
    std::map<std::string, std::string> members;
    for (const auto& [key, member] : foreign_.items()) members.emplace(key, dumped(member, -1));
    for (const auto& [key, v] : values_) {
        // Own values one element a line, for a reader; a deeper document of data compact too.
        auto value = toJson(v);
        members.insert_or_assign(key, dumped(value, depthOf(value) <= prettyDepth ? 2 : -1));
    }
    std::string text = "{";
    for (const auto& [key, member] : members) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += dumped(key, -1);
        text += ": ";
        text += member;
    }
    text += members.empty() ? "}\n" : "\n}\n";

    (void)files_.createDirectories(file_.parent_path());
    lastWriteError_ = files_.writeAtomically(file_, text, {.newMode = 0600});
    if (lastWriteError_)
        log("Bellwick: could not write " + file_.string() + ": " + lastWriteError_.message());
}

void JsonFileDefaults::log(const std::string& line) {
    if (log_) log_->write(line);
}

}  // namespace bellwick
