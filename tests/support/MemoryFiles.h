/*
 * Answers file operations from two containers, a map from path to bytes and mode and a set of
 * folder paths. Writes, copies and renames put their target through one shared check, so its
 * folder has to exist first; put() creates the folders itself. Paths are compared as written, so
 * "/a/../b" and "/b" are different entries. No lock guards the containers, so use from several
 * threads needs one outside.
 */
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/Files.h"

namespace bellwick::test {

// A disk in memory, for targets that run too often for a real one: regular files and folders,
// no links. Header-only, so the fuzz targets take it without the adapters.
class MemoryFiles final : public Files {
  public:
    struct File {
        std::string bytes;
        unsigned mode = 0644;
    };

    // A file with its folders.
    void put(const std::filesystem::path& path, std::string bytes, unsigned mode = 0644) {
        (void)createDirectories(path.parent_path());
        // Bypasses the count in writes, so setting up a test does not disturb it, and replaces the
        // mode of a file already there.
        files[path] = {std::move(bytes), mode};
    }
    bool holds(const std::filesystem::path& path) const { return files.count(path) > 0; }

    FileRead read(const std::filesystem::path& path) const override {
        // A folder is unreadable with an error code, while a path that is not there is missing
        // without one.
        if (folders.count(path))
            return {
                FileRead::Status::unreadable, {}, std::make_error_code(std::errc::is_a_directory)};
        auto it = files.find(path);
        if (it == files.end()) return {FileRead::Status::missing, {}, {}};
        return {FileRead::Status::ok, it->second.bytes, {}};
    }
    std::error_code writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    const WriteOptions& options) override {
        if (auto error = writable(path)) return error;
        ++writes;
        auto it = files.find(path);
        // An existing file keeps its mode and newMode serves new files only: a file put with 0600
        // stays 0600 when written with a newMode of 0644.
        files[path] = {std::string(bytes), it == files.end() ? options.newMode : it->second.mode};
        return {};
    }
    FileStatus status(const std::filesystem::path& path) const override {
        if (folders.count(path)) return {FileKind::directory, 0755, {}};
        auto it = files.find(path);
        if (it == files.end()) return {};
        return {FileKind::regular, it->second.mode, {}};
    }
    DirectoryListing list(const std::filesystem::path& folder) const override {
        if (!folders.count(folder))
            return {{}, std::make_error_code(std::errc::no_such_file_or_directory)};
        DirectoryListing listing;
        // Direct children only, files before folders, each group in path order. The root is its
        // own parent, so the folder loop has to leave out the folder itself.
        for (const auto& [path, file] : files)
            if (path.parent_path() == folder) listing.entries.push_back({path, FileKind::regular});
        for (const auto& path : folders)
            if (path.parent_path() == folder && path != folder)
                listing.entries.push_back({path, FileKind::directory});
        return listing;
    }
    std::error_code createDirectories(const std::filesystem::path& folder) override {
        for (auto p = folder; !p.empty(); p = p.parent_path()) {
            if (files.count(p)) return std::make_error_code(std::errc::not_a_directory);
            folders.insert(p);
            // The parent of "/" is "/", so without this an absolute path would loop forever; a
            // relative one ends at the empty path.
            if (p == p.parent_path()) break;
        }
        return {};
    }
    std::error_code copy(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::optional<unsigned> mode) override {
        auto it = files.find(from);
        if (it == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
        if (auto error = writable(to)) return error;
        // Without a given mode the source's is taken, even over an existing target, unlike in
        // writeAtomically().
        files[to] = {it->second.bytes, mode.value_or(it->second.mode)};
        return {};
    }
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           IfExists ifExists) override {
        auto it = files.find(from);
        if (it == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
        if (auto error = writable(to)) return error;
        if (ifExists == IfExists::fail && files.count(to))
            return std::make_error_code(std::errc::file_exists);
        // Taken out before the erase, which invalidates the iterator; erasing before storing also
        // lets a file be renamed onto itself.
        auto file = it->second;
        files.erase(it);
        files[to] = std::move(file);
        return {};
    }
    std::error_code remove(const std::filesystem::path& path) override {
        if (files.erase(path)) return {};
        // Removing what does not exist counts as success. A folder goes only once it has no direct
        // children.
        if (!folders.count(path)) return {};
        for (const auto& [other, file] : files)
            if (other.parent_path() == path)
                return std::make_error_code(std::errc::directory_not_empty);
        for (const auto& other : folders)
            if (other.parent_path() == path && other != path)
                return std::make_error_code(std::errc::directory_not_empty);
        folders.erase(path);
        return {};
    }

    std::map<std::filesystem::path, File> files;
    std::set<std::filesystem::path> folders;
    int writes = 0;  // atomic writes

  private:
    std::error_code writable(const std::filesystem::path& path) const {
        if (folders.count(path)) return std::make_error_code(std::errc::is_a_directory);
        if (!folders.count(path.parent_path()))
            return std::make_error_code(std::errc::no_such_file_or_directory);
        return {};
    }
};

}  // namespace bellwick::test
