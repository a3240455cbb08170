#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Defaults.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "settings/BuiltInCatalogue.h"
#include "settings/Setting.h"
#include "sounds/SerialWorker.h"

namespace bellwick {

class SettingsStore;

using SoundList = std::vector<std::filesystem::path>;

// What an import does when a custom sound has the imported file's name: replace that sound
// (whose path the triggers keep), or keep both, the new one as "<name> 2" (3, …).
enum class NameTaken { replace, keepBoth };

// A sound copied into the library, or why it could not be.
struct ImportResult {
    std::optional<std::filesystem::path> sound;
    std::error_code error;
};

struct SoundLibraryPorts {
    SettingsStore& store;
    Defaults& defaults;
    const FileLocations& locations;
    Files& files;  // also from the scanning thread
    MainQueue& mainQueue;
    Resources resources;
    Log& log;
    // Called when there is no Application Support directory; must not return. The default
    // logs the message and aborts.
    std::function<void(std::string_view message)> fatal;
};

// The built-in sounds (fixed) and the user's own (a directory of plain files), with the
// built-ins the user has hidden. Main thread only, except where noted.
class SoundLibrary {
  public:
    static constexpr std::string_view removedKeysKey = "removedBundledSoundKeys";
    static constexpr std::string_view missingDirectoryMessage =
        "Bellwick: Application Support directory URL is missing (user domain). Check sandbox or "
        "test FileManager configuration.";

    explicit SoundLibrary(SoundLibraryPorts ports);
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // The production instance; defined by the application's wiring.
    static SoundLibrary& shared();

    // Published: observers see the new value after each assignment.
    const SoundList& customSounds() const { return customSounds_; }
    const std::set<std::string>& removedBundledSoundKeys() const { return removedKeys_; }
    Subscription subscribeToCustomSounds(std::function<void(const SoundList&)> observer);
    Subscription subscribeToRemovedKeys(std::function<void(const std::set<std::string>&)> observer);

    // Constant after construction; any thread.
    const Catalogue& bundledSounds() const { return bundledSounds_; }
    const std::filesystem::path& directory() const { return directory_; }
    // Where deleted custom sounds wait while their deletion can still be undone.
    const std::filesystem::path& asideDirectory() const { return aside_; }

    Catalogue visibleBundledSounds() const;
    Catalogue pickerBundledSounds(std::string_view defaultKey,
                                  const std::set<std::string>& including) const;
    bool isRemoved(std::string_view category, const std::filesystem::path& url) const;
    bool isRemovedBuiltIn(const std::string& path) const;
    void removeBuiltInSound(std::string_view category, const std::filesystem::path& url);
    // Shows a removed built-in again; the triggers that used it are not told.
    void restoreBuiltInSound(std::string_view category, const std::filesystem::path& url);
    void restoreHiddenBuiltIns();

    // Rescans the custom directory in the background; the last scan's result wins.
    void reload();
    // A sound of the same name is replaced only once the copy is whole; a failed import leaves
    // the library as it was.
    ImportResult importSound(const std::filesystem::path& source,
                             NameTaken ifTaken = NameTaken::replace);
    // Whether a custom sound (or anything else) has this file name in the library's folder.
    bool nameTaken(const std::filesystem::path& fileName) const;
    // "<stem> <n><extension>": the name a sound kept beside another of its name gets.
    static std::filesystem::path numberedName(const std::filesystem::path& fileName, int n);
    std::optional<std::filesystem::path> renameCustomSound(const std::filesystem::path& sound,
                                                           std::string_view newName);
    void deleteCustomSound(const std::filesystem::path& sound);
    // Deletes a custom sound as far as the user sees, but keeps its file out of the library's
    // directory until it is restored or discarded; where it is kept, or none when it could not
    // be kept (then the sound is deleted outright). Kept files left by an earlier run go when
    // the library starts.
    std::optional<std::filesystem::path> setAsideCustomSound(const std::filesystem::path& sound);
    // Puts a kept file back as `sound`, byte for byte, and returns where it is. Should a sound
    // of that name have come meanwhile, it comes back as "<name> 2" (or 3, …) beside it. None
    // when the kept file is gone.
    std::optional<std::filesystem::path> restoreCustomSound(const std::filesystem::path& kept,
                                                            const std::filesystem::path& sound);
    void discardSetAside(const std::filesystem::path& kept);
    void resetLibrary();

    static std::string removalKey(std::string_view category, const std::filesystem::path& url);

  private:
    struct Token {
        SoundLibrary* library;
    };

    void setCustomSounds(SoundList sounds);
    void setRemovedKeys(std::set<std::string> keys);
    // Runs the change now on the main thread, or posts it (holding the library weakly).
    void onMainThread(std::function<void(SoundLibrary&)> change);
    // A new file in the list at once, before the scan that follows confirms it.
    void showAdded(const std::filesystem::path& sound);

    SettingsStore& store_;
    Defaults& defaults_;
    Files& files_;
    MainQueue& mainQueue_;
    Log& log_;
    Resources resources_;
    std::thread::id mainThread_;

    SoundList customSounds_;
    std::set<std::string> removedKeys_;
    std::filesystem::path directory_;
    std::filesystem::path aside_;
    Catalogue bundledSounds_;
    ObserverList<SoundList> customObservers_;
    ObserverList<std::set<std::string>> removedObservers_;
    std::shared_ptr<Token> token_;
    SerialWorker reloadQueue_;  // last: stopped before anything it might touch goes away
};

}  // namespace bellwick
