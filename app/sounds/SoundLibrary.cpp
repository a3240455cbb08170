/*
 * Keeps the user's sound folder, the hidden built-ins and the settings that refer to them in step.
 * File operations run on the calling thread; the change to the published list goes through
 * onMainThread, and a background rescan follows, so the list ends up as what the folder really
 * holds. Renaming, deleting or hiding a sound also rewrites the store's uses of its path. A
 * deletion that can be undone moves the file to a numbered folder outside the library, from which
 * it is later moved back or discarded.
 */
#include "sounds/SoundLibrary.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "settings/SettingsStore.h"

namespace fs = std::filesystem;

namespace bellwick {
namespace {

// The cast to unsigned char is needed: std::tolower is undefined for negative values other than
// EOF, and bytes above 127 are negative where char is signed.
std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

constexpr std::string_view importingPrefix = ".importing-";

// A file, or a link to anything but a folder (the link is the sound): a FIFO or a device
// with a sound's name is no sound an import made.
bool isSoundFile(const DirectoryEntry& entry) {
    if (entry.kind == FileKind::directory) return false;
    if (entry.kind != FileKind::regular && !entry.symlink) return false;
    // Lowered so that Bell.WAV counts too. A partial copy such as .importing-0 has no extension,
    // since a leading dot does not start one, so a scan leaves it out.
    auto ext = lowered(entry.path.extension().string());
    return ext == ".wav" || ext == ".mp3" || ext == ".m4a";
}

// A folder that cannot be listed gives an empty list, which reload publishes like any other
// result.
SoundList scan(const Files& files, const fs::path& directory) {
    auto listing = files.list(directory);
    if (listing.error) return {};
    SoundList found;
    for (const auto& entry : listing.entries)
        if (isSoundFile(entry)) found.push_back(entry.path);
    sortByFileName(found);
    return found;
}

// The link flag comes from the parent's listing; a path that is not listed there counts as no
// link.
bool isSymlink(const Files& files, const fs::path& path) {
    for (const auto& entry : files.list(path.parent_path()).entries)
        if (entry.path.filename() == path.filename()) return entry.symlink;
    return false;
}

// A folder of Bellwick's own, with what it holds; a link goes, never what it points at, even
// when the folder itself is one.
void removeFolder(Files& files, const fs::path& folder) {
    if (isSymlink(files, folder)) {
        (void)files.remove(folder);
        return;
    }
    for (const auto& entry : files.list(folder).entries) {
        if (entry.kind == FileKind::directory && !entry.symlink)
            removeFolder(files, entry.path);
        else
            (void)files.remove(entry.path);
    }
    (void)files.remove(folder);
}

// Copies an import was still making when its run ended; one younger may be another's at work.
void removeLeftoverImports(Files& files, const fs::path& folder) {
    constexpr auto leftOver = std::chrono::hours(1);
    for (const auto& entry : files.list(folder).entries)
        if (entry.path.filename().string().starts_with(importingPrefix) &&
            files.status(entry.path).sinceModified > leftOver)
            (void)files.remove(entry.path);
}

// A name of blanks alone becomes empty, which renameCustomSound then refuses.
std::string trimmedBlanks(std::string_view name) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

// Must run on the main thread, whose id is taken here for onMainThread to compare with. The hidden
// keys are loaded on return, but customSounds_ stays empty until the first scan's result has come
// through the main queue.
SoundLibrary::SoundLibrary(SoundLibraryPorts ports)
    : store_(ports.store),
      defaults_(ports.defaults),
      files_(ports.files),
      mainQueue_(ports.mainQueue),
      log_(ports.log),
      resources_(std::move(ports.resources)),
      mainThread_(std::this_thread::get_id()),
      token_(std::make_shared<Token>(Token{this})) {
    auto support = ports.locations.applicationSupport();
    if (!support) {
        auto& log = ports.log;
        auto fatal = ports.fatal ? ports.fatal : [&log](std::string_view message) {
            log.write(message);
            std::abort();
        };
        fatal(missingDirectoryMessage);
    } else {
        directory_ = *support / "Bellwick" / "CustomSounds";
        aside_ = *support / "Bellwick" / "RemovedSounds";
        (void)files_.createDirectories(directory_);
        // What an earlier run still held for an undo was deleted as far as the user knows.
        removeFolder(files_, aside_);
        removeLeftoverImports(files_, directory_);
    }
    bundledSounds_ = loadBuiltInCatalogue(files_, resources_);
    if (auto stored = defaults_.get<StringList>(removedKeysKey))
        removedKeys_ = std::set<std::string>(stored->begin(), stored->end());
    reload();
}

// After the worker has stopped, token_ goes, so changes still waiting in the main queue find their
// weak pointer expired and do nothing.
SoundLibrary::~SoundLibrary() = default;

Subscription SoundLibrary::subscribeToCustomSounds(std::function<void(const SoundList&)> observer) {
    return customObservers_.add(std::move(observer));
}

Subscription SoundLibrary::subscribeToRemovedKeys(
    std::function<void(const std::set<std::string>&)> observer) {
    return removedObservers_.add(std::move(observer));
}

void SoundLibrary::setCustomSounds(SoundList sounds) {
    customSounds_ = std::move(sounds);
    customObservers_.notify(customSounds_);
}

void SoundLibrary::setRemovedKeys(std::set<std::string> keys) {
    removedKeys_ = std::move(keys);
    removedObservers_.notify(removedKeys_);
}

// On the main thread the change is done when this returns; from another thread it runs later. A
// change must therefore own what it captures and look at the list afresh, as a scan may have
// replaced it in between.
void SoundLibrary::onMainThread(std::function<void(SoundLibrary&)> change) {
    if (std::this_thread::get_id() == mainThread_) {
        change(*this);
        return;
    }
    std::weak_ptr<Token> weak = token_;
    mainQueue_.post([weak, change = std::move(change)] {
        if (auto token = weak.lock()) change(*token->library);
    });
}

// Only the file name goes into the key, so a sound stays hidden when the resources lie at another
// path: Meme and /a/b/honk.wav give Meme/honk.wav.
std::string SoundLibrary::removalKey(std::string_view category, const fs::path& url) {
    return std::string(category) + "/" + url.filename().string();
}

Catalogue SoundLibrary::visibleBundledSounds() const {
    Catalogue visible;
    for (const auto& [category, urls] : bundledSounds_) {
        SoundCategory kept{category, {}};
        for (const auto& url : urls)
            if (!isRemoved(category, url)) kept.urls.push_back(url);
        if (!kept.urls.empty()) visible.push_back(std::move(kept));
    }
    return visible;
}

// Being hidden is tested first, so `including` cannot bring a hidden sound back. Of the rest, the
// Meme category is offered for any key, other sounds only when they are a default of this key or
// listed in `including`.
Catalogue SoundLibrary::pickerBundledSounds(std::string_view defaultKey,
                                            const std::set<std::string>& including) const {
    auto defaults = defaultSoundPaths(files_, resources_, defaultKey);
    std::set<std::string> own(defaults.begin(), defaults.end());
    Catalogue offered;
    for (const auto& [category, urls] : bundledSounds_) {
        SoundCategory kept{category, {}};
        for (const auto& url : urls) {
            if (isRemoved(category, url)) continue;
            if (category == "Meme" || own.count(url.string()) || including.count(url.string()))
                kept.urls.push_back(url);
        }
        if (!kept.urls.empty()) offered.push_back(std::move(kept));
    }
    return offered;
}

bool SoundLibrary::isRemoved(std::string_view category, const fs::path& url) const {
    return removedKeys_.count(removalKey(category, url)) > 0;
}

// Hiding is recorded by category, so the path is first looked up in the catalogue to learn its
// category. A path that is no built-in is never reported as removed.
bool SoundLibrary::isRemovedBuiltIn(const std::string& path) const {
    for (const auto& [category, urls] : bundledSounds_)
        for (const auto& url : urls)
            if (url.string() == path) return isRemoved(category, fs::path(path));
    return false;
}

// The keys change before the store drops the path, so whatever reacts to the store already finds
// the sound hidden. The saved list is read from removedKeys_ because `keys` has been moved from.
void SoundLibrary::removeBuiltInSound(std::string_view category, const fs::path& url) {
    auto keys = removedKeys_;
    keys.insert(removalKey(category, url));
    setRemovedKeys(std::move(keys));
    defaults_.set(std::string(removedKeysKey),
                  StringList(removedKeys_.begin(), removedKeys_.end()));
    store_.replaceSoundPath(url.string(), std::nullopt);
}

void SoundLibrary::restoreBuiltInSound(std::string_view category, const fs::path& url) {
    auto keys = removedKeys_;
    // A sound that was not hidden changes nothing: no observer is called and nothing is saved.
    if (!keys.erase(removalKey(category, url))) return;
    setRemovedKeys(std::move(keys));
    defaults_.set(std::string(removedKeysKey),
                  StringList(removedKeys_.begin(), removedKeys_.end()));
}

void SoundLibrary::restoreHiddenBuiltIns() {
    if (removedKeys_.empty()) return;
    setRemovedKeys({});
    // The entry is removed instead of saved empty; the constructor takes a missing one as nothing
    // hidden.
    defaults_.remove(std::string(removedKeysKey));
}

// The worker scans, then the main queue publishes. Scans run one at a time and post their results
// in order, so a scan that began before a file change is followed by the one requested after it.
// That is why the methods here call this after touching the folder, not before.
void SoundLibrary::reload() {
    if (directory_.empty()) return;
    std::weak_ptr<Token> weak = token_;
    reloadQueue_.post([weak, directory = directory_, &files = files_, &queue = mainQueue_] {
        auto found = scan(files, directory);
        queue.post([weak, found = std::move(found)]() mutable {
            if (auto token = weak.lock()) token->library->setCustomSounds(std::move(found));
        });
    });
}

ImportResult SoundLibrary::importSound(const fs::path& source, NameTaken ifTaken) {
    if (directory_.empty())
        return {std::nullopt, std::make_error_code(std::errc::no_such_file_or_directory)};
    // A path that ends in a slash has no file name, and the destination would be the library
    // folder itself.
    if (source.filename().empty())
        return {std::nullopt, std::make_error_code(std::errc::is_a_directory)};
    auto destination = directory_ / source.filename();
    // The old sound of that name stays until the new copy is complete. The partial copy has a
    // short name of its own: the sound's name may already be as long as a name can be.
    static std::atomic<unsigned> imports{0};
    auto partial = directory_ / (std::string(importingPrefix) + std::to_string(imports++));
    auto error = files_.copy(source, partial, std::nullopt);
    if (!error && ifTaken == NameTaken::replace)
        error = files_.rename(partial, destination, IfExists::replace);
    // Kept beside whatever has the name by the time the copy is whole, never over it.
    for (int n = 2; !error && ifTaken == NameTaken::keepBoth; ++n) {
        // With bell.wav and bell 2.wav taken, n = 2 meets the first, n = 3 the second, and n = 4
        // succeeds as bell 3.wav. Success and errors other than a taken name leave the loop at
        // once; when number 99 is taken as well, the import fails with file_exists.
        error = files_.rename(partial, destination, IfExists::fail);
        if (error != std::errc::file_exists || n > 99) break;
        // Cleared, or the loop condition would stop before the next name is tried.
        error = {};
        destination = directory_ / numberedName(source.filename(), n);
    }
    if (error) {
        (void)files_.remove(partial);
        log_.write("Bellwick: could not import " + source.string() + " into " +
                   directory_.string() + ": " + error.message());
        return {std::nullopt, error};
    }
    showAdded(destination);
    reload();
    return {destination, {}};
}

bool SoundLibrary::nameTaken(const fs::path& fileName) const {
    return !directory_.empty() && files_.exists(directory_ / fileName);
}

// Only the last extension is split off: a.b.wav with 2 gives a.b 2.wav.
fs::path SoundLibrary::numberedName(const fs::path& fileName, int n) {
    return fileName.stem().string() + " " + std::to_string(n) + fileName.extension().string();
}

void SoundLibrary::showAdded(const fs::path& sound) {
    onMainThread([sound](SoundLibrary& library) {
        auto& current = library.customSounds_;
        // An import that replaced a sound keeps its path, so the list is already right and
        // observers are not called.
        if (std::find(current.begin(), current.end(), sound) != current.end()) return;
        auto sounds = current;
        sounds.push_back(sound);
        sortByFileName(sounds);
        library.setCustomSounds(std::move(sounds));
    });
}

// The file is renamed first, and the store and the list follow only if that worked, so a refused
// name leaves both as they were.
std::optional<fs::path> SoundLibrary::renameCustomSound(const fs::path& sound,
                                                        std::string_view newName) {
    auto name = trimmedBlanks(newName);
    // A slash would lead into another folder, and a NUL would end the name early in system calls.
    // The length 2 is given because a view made from the bare literal would stop at the NUL and
    // hold only the slash.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return std::nullopt;
    auto extension = sound.extension().string();  // with its dot
    // The old extension stays: for bell.wav, honk becomes honk.wav, honk.WAV is taken as typed,
    // and honk.mp3 becomes honk.mp3.wav.
    if (!extension.empty() && !lowered(name).ends_with(lowered(extension))) name += extension;
    // A name that starts with a dot hides the file and leaves the sound without a name.
    if (name.front() == '.') return std::nullopt;
    if (directory_.empty()) return std::nullopt;

    auto destination = directory_ / name;
    if (files_.rename(sound, destination, IfExists::fail)) return std::nullopt;
    store_.replaceSoundPath(sound.string(), destination.string());
    onMainThread([sound, destination](SoundLibrary& library) {
        auto sounds = library.customSounds_;
        auto it = std::find(sounds.begin(), sounds.end(), sound);
        // A scan may already have published the new name by the time this runs.
        if (it == sounds.end()) return;
        *it = destination;
        sortByFileName(sounds);
        library.setCustomSounds(std::move(sounds));
    });
    reload();
    return destination;
}

// The published list is not edited here: the entry goes when the rescan is published, and a file
// that could not be removed stays listed.
void SoundLibrary::deleteCustomSound(const fs::path& sound) {
    store_.replaceSoundPath(sound.string(), std::nullopt);
    (void)files_.remove(sound);
    reload();
}

std::optional<fs::path> SoundLibrary::setAsideCustomSound(const fs::path& sound) {
    std::optional<fs::path> kept;
    if (!aside_.empty() && !files_.createDirectories(aside_)) {
        // A folder of its own keeps the file's name, however long, and never meets another.
        // Bellwick runs once per user and the count only grows, so a folder that is there
        // already is one an earlier run left: it is passed by.
        static std::atomic<unsigned> removals{0};
        fs::path folder;
        // Numbers start at 0 in each run: if folders 0 and 1 are there, the third attempt takes 2.
        // After 100 failed attempts the folder stays empty and the sound is deleted outright.
        for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
            auto candidate = aside_ / std::to_string(removals++);
            if (!files_.exists(candidate) && !files_.createDirectories(candidate))
                folder = candidate;
        }
        if (!folder.empty()) {
            if (!files_.rename(sound, folder / sound.filename(), IfExists::fail))
                kept = folder / sound.filename();
            else
                (void)files_.remove(folder);
        }
    }
    // deleteCustomSound updates the store and rescans itself, so this path returns without doing
    // either again.
    if (!kept) {
        deleteCustomSound(sound);
        return std::nullopt;
    }
    store_.replaceSoundPath(sound.string(), std::nullopt);
    onMainThread([sound](SoundLibrary& library) {
        auto sounds = library.customSounds_;
        if (std::erase(sounds, sound) == 0) return;
        library.setCustomSounds(std::move(sounds));
    });
    reload();
    return kept;
}

// Brings back the file and its place in the list; the store's uses of the path, dropped when it
// was set aside, are not put back here.
std::optional<fs::path> SoundLibrary::restoreCustomSound(const fs::path& kept,
                                                         const fs::path& sound) {
    if (directory_.empty() || sound.parent_path() != directory_) return std::nullopt;
    if (files_.status(kept).kind != FileKind::regular) return std::nullopt;
    fs::path back = sound;
    // The error is the loop condition, so a successful move ends it. Any failure leads to the next
    // number, and after 99 it gives up with the kept file still where it was.
    for (int n = 2; files_.rename(kept, back, IfExists::fail); ++n) {
        if (n > 99) return std::nullopt;
        back = directory_ / numberedName(sound.filename(), n);
    }
    (void)files_.remove(kept.parent_path());
    showAdded(back);
    reload();
    return back;
}

void SoundLibrary::discardSetAside(const fs::path& kept) {
    // Only a path of the form aside_/folder/file passes. The parent folder is deleted with
    // everything in it, so for any other path this check prevents the loss of an unrelated folder.
    if (aside_.empty() || kept.parent_path().parent_path() != aside_) return;
    removeFolder(files_, kept.parent_path());
}

// Uses of the deleted sounds in the settings store are left as they are.
void SoundLibrary::resetLibrary() {
    if (!aside_.empty()) removeFolder(files_, aside_);
    // The sounds only: whatever else the user keeps in the folder stays, and so does what a
    // sound kept as a symlink points at.
    if (!directory_.empty())
        for (const auto& entry : files_.list(directory_).entries)
            if (isSoundFile(entry))
                if (auto error = files_.remove(entry.path))
                    log_.write("Bellwick: could not delete the custom sound " +
                               entry.path.string() + ": " + error.message());
    // Published directly, without onMainThread, so this must be called on the main thread.
    // Observers see the empty list at once instead of waiting for the scan.
    setCustomSounds({});
    setRemovedKeys({});
    defaults_.remove(std::string(removedKeysKey));
    // A sound that could not be deleted is still there, and still listed.
    reload();
}

}  // namespace bellwick
