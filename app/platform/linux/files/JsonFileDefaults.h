#pragma once

#include <filesystem>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "platform/Defaults.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace bellwick {

// What the defaults file held when it was read: its members as values, those of any other
// shape as they stand, or why there are none.
struct DefaultsFileContents {
    FileRead::Status status = FileRead::Status::missing;
    std::error_code error;  // why it could not be read
    bool isObject = false;  // it parsed, as a JSON object
    bool tooDeep = false;   // it nests deeper than a file may
    std::map<std::string, DefaultsValue, std::less<>> values;
    nlohmann::ordered_json foreign = nlohmann::ordered_json::object();
};

// The user defaults as one JSON object in $XDG_CONFIG_HOME/bellwick/defaults.json:
//
//   booleans      true / false
//   doubles       numbers
//   strings       strings
//   string lists  arrays of strings
//   raw data      the JSON document it holds, as that JSON value, when it is an array or an
//                 object that reads back as the same bytes; otherwise {"$data": "<base64>"}
//
// So the battery thresholds, JSON text to the store, can be read and edited by hand.
// Read once at construction; every update rewrites the whole file atomically. A file that does
// not parse, or is not an object, is renamed aside to "defaults.json.corrupt-<UTC time>" and
// the defaults apply. Members of any other shape are invisible to readers but written back
// unchanged, so a newer version's values survive an older one.
class JsonFileDefaults final : public Defaults {
  public:
    // ahead: the file as readAhead() found it, taken in place of reading it now.
    JsonFileDefaults(Files& files, std::filesystem::path file, Log* log = nullptr,
                     std::future<DefaultsFileContents> ahead = {});

    // The file read and parsed; any thread.
    static DefaultsFileContents readContents(const Files& files, const std::filesystem::path& file);
    // The same on a thread of its own, so that a long file (a thousand custom sounds in every
    // trigger) is parsed while the rest of the program starts.
    static std::future<DefaultsFileContents> readAhead(std::filesystem::path file);

    static std::filesystem::path defaultFile(const FileLocations& locations);

    std::optional<DefaultsValue> value(std::string_view key) const override;
    // Also a JSON array or object of any other shape, as its compact text.
    std::optional<Bytes> data(std::string_view key) const override;
    void update(const std::vector<std::pair<std::string, DefaultsValue>>& values,
                const std::vector<std::string>& removals = {}) override;

    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file was moved at construction, if it was.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
    // The outcome of the last write; updates stay in memory when writes fail.
    std::error_code lastWriteError() const override { return lastWriteError_; }

  private:
    void load(std::future<DefaultsFileContents> ahead);
    void moveAside(std::string_view why);
    void removeStaleTempFiles();
    void log(const std::string& line);

    Files& files_;
    std::filesystem::path file_;
    Log* log_;
    std::map<std::string, DefaultsValue, std::less<>> values_;
    nlohmann::ordered_json foreign_ = nlohmann::ordered_json::object();
    std::optional<std::filesystem::path> setAside_;
    bool writable_ = true;
    std::error_code lastWriteError_;
};

}  // namespace bellwick
