#include "platform/linux/audio/AudioEngine.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/audio/AudioFileCheck.h"
#include "platform/linux/audio/ClipCache.h"
#include "platform/linux/audio/DecoderProcess.h"
#include "platform/linux/audio/PulseAudioOutput.h"
#include "platform/linux/threads/Mutex.h"

namespace bellwick {
namespace {

class EnginePlayback;

constexpr auto decoderIdleTime = std::chrono::seconds(10);
// Preparing waits this long after the last sound asked for, so it never competes with one
// that is starting.
constexpr auto prepareSettleTime = std::chrono::milliseconds(300);
using SteadyClock = std::chrono::steady_clock;

std::string cacheKey(const std::filesystem::path& file, const AudioFileInfo& info) {
    return file.string() + '\n' + std::to_string(info.size) + '\n' +
           std::to_string(info.modified.time_since_epoch().count());
}

// No file's key begins with a line end.
std::string speechKey(const std::string& line) { return "\nspoken\n" + line; }

// The clip, then the words, with nothing between them: one sound.
std::shared_ptr<const AudioClip> followedBy(std::shared_ptr<const AudioClip> clip,
                                            const std::shared_ptr<const AudioClip>& words) {
    if (!words) return clip;
    auto joined = std::make_shared<AudioClip>();
    joined->samples.reserve(clip->samples.size() + words->samples.size());
    joined->samples = clip->samples;
    joined->samples.insert(joined->samples.end(), words->samples.begin(), words->samples.end());
    return joined;
}

}  // namespace

class AudioEngine::Core {
  public:
    Core(MainQueue& mainQueue, Options options)
        : mainQueue(mainQueue),
          output(std::move(options.server), std::move(options.sink)),
          cache(options.cacheBytes),
          decoder_(options.decoder.empty() ? DecoderProcess::defaultHelper()
                                           : std::move(options.decoder),
                   options.decodeDeadline) {
        worker_ = std::thread([this] { runWorker(); });
    }
    ~Core() { shutdown(); }

    // Ends both threads; the loop thread must never run the core's destructor, which cannot
    // stop the loop from inside it. Idempotent, from the thread that owns the engine.
    void shutdown() {
        {
            MutexLock lock(mutex_);
            quitting_ = true;
        }
        // A decode under way gives up at once, whatever the helper is doing.
        decoder_.interrupt();
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
        output.close();
    }

    void enqueue(std::shared_ptr<EnginePlayback> playback, std::string key,
                 std::filesystem::path file, std::string line) {
        {
            MutexLock lock(mutex_);
            jobs_.push_back(
                {std::move(playback), std::move(key), std::move(file), std::move(line)});
            lastRequest_ = SteadyClock::now();
        }
        wake_.notify_one();
    }
    void requested() {
        MutexLock lock(mutex_);
        lastRequest_ = SteadyClock::now();
    }
    void prepare(std::vector<std::filesystem::path> files) {
        {
            MutexLock lock(mutex_);
            wanted_ = std::move(files);
            prepareDue_ = true;
            ++wantedGeneration_;
        }
        wake_.notify_one();
    }

    // The playbacks' fields need the output's lock too; the analysis cannot name it for them.
    void startLocked(const std::shared_ptr<EnginePlayback>& playback,
                     std::shared_ptr<const AudioClip> clip) BW_REQUIRES(output);
    void failLocked(EnginePlayback& playback) BW_REQUIRES(output);
    static EnginePlayback* replacedVoiceLocked(EnginePlayback& playback);
    void stopOneLocked(EnginePlayback& playback) BW_REQUIRES(output);
    void stopReplacedLocked(EnginePlayback& playback) BW_REQUIRES(output);
    void post(std::function<void()> task) {
        if (task) mainQueue.post(std::move(task));
    }

    MainQueue& mainQueue;
    PulseAudioOutput output;
    ClipCache cache;

  private:
    struct Job {
        std::shared_ptr<EnginePlayback> playback;
        std::string key;
        std::filesystem::path file;
        std::string line;  // spoken after the file
    };
    void runWorker();
    // Something for the worker to do.
    bool workWaiting() const BW_REQUIRES(mutex_) {
        return quitting_ || !jobs_.empty() || prepareDue_;
    }
    void process(Job& job);
    void prepareAll(const std::vector<std::filesystem::path>& files, unsigned generation);

    Mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_ BW_GUARDED_BY(mutex_);
    bool quitting_ BW_GUARDED_BY(mutex_) = false;
    SteadyClock::time_point lastRequest_ BW_GUARDED_BY(mutex_);
    std::vector<std::filesystem::path> wanted_ BW_GUARDED_BY(mutex_);
    bool prepareDue_ BW_GUARDED_BY(mutex_) = false;
    unsigned wantedGeneration_ BW_GUARDED_BY(mutex_) = 0;
    std::set<std::string> undecodable_;  // the worker's only
    DecoderProcess decoder_;             // the worker's only
    std::thread worker_;
};

namespace {

// The handle the caller holds; every field is guarded by the output's loop lock.
class EnginePlayback final : public AudioPlayback {
  public:
    enum class State { decoding, playing, ended, stopped, failed };

    ~EnginePlayback() override {
        stop();
        release(std::move(replaces));
    }

    void stop() override {
        auto core = core_.lock();
        if (!core) return;
        PulseAudioOutput::Lock lock(core->output);
        core->stopOneLocked(*this);
        auto dropped = std::move(replaces);
        release(std::move(dropped));
    }

    // Lets go of a chain of replaced sounds one by one: each link that nobody else holds is
    // unhooked from the rest before it goes, so a chain of any length never nests destructors.
    // Needs the loop lock while the engine runs.
    static void release(std::shared_ptr<EnginePlayback> chain) {
        while (chain && chain.use_count() == 1) {
            auto rest = std::move(chain->replaces);
            chain.reset();
            chain = std::move(rest);
        }
    }

    std::weak_ptr<AudioEngine::Core> core_;
    State state = State::decoding;
    float volume = 1.0f;
    std::string name;
    std::shared_ptr<PulseVoice> voice;
    std::shared_ptr<EnginePlayback> replaces;
    std::function<void()> onFinished;
    std::function<void()> onFailed;
};

}  // namespace

void AudioEngine::Core::startLocked(const std::shared_ptr<EnginePlayback>& playback,
                                    std::shared_ptr<const AudioClip> clip) {
    if (playback->state != EnginePlayback::State::decoding) return;
    auto voice = std::make_shared<PulseVoice>();
    voice->clip = std::move(clip);
    voice->volume = playback->volume;
    voice->name = playback->name;
    std::weak_ptr<EnginePlayback> weak = playback;
    voice->onStarted = [this, weak] {
        output.heldByCallback();
        if (auto p = weak.lock()) stopReplacedLocked(*p);
    };
    voice->onEnded = [this, weak](bool) {
        output.heldByCallback();
        auto p = weak.lock();
        if (!p || p->state != EnginePlayback::State::playing) return;
        p->state = EnginePlayback::State::ended;
        p->voice.reset();
        post(std::move(p->onFinished));
    };
    if (auto* replaced = replacedVoiceLocked(*playback);
        replaced && output.takeOverLocked(*replaced->voice, voice)) {
        stopOneLocked(*replaced);
    } else if (!output.startLocked(voice)) {
        // No server: the request is dropped, quietly, as if it had played, cutting off what it
        // replaces (and letting go of it, or a flood of such requests would chain them all).
        stopReplacedLocked(*playback);
        playback->state = EnginePlayback::State::ended;
        post(std::move(playback->onFinished));
        return;
    }
    playback->state = EnginePlayback::State::playing;
    playback->voice = std::move(voice);
}

// The sound this one cuts off, past any still decoding, when the output has it; whether it
// has been heard yet is for the output to tell.
EnginePlayback* AudioEngine::Core::replacedVoiceLocked(EnginePlayback& playback) {
    auto* link = playback.replaces.get();
    while (link && link->state == EnginePlayback::State::decoding) link = link->replaces.get();
    return link && link->state == EnginePlayback::State::playing && link->voice ? link : nullptr;
}

void AudioEngine::Core::failLocked(EnginePlayback& playback) {
    if (playback.state != EnginePlayback::State::decoding) return;
    playback.state = EnginePlayback::State::failed;
    post(std::move(playback.onFailed));
}

void AudioEngine::Core::stopOneLocked(EnginePlayback& playback) {
    if (playback.state == EnginePlayback::State::playing && playback.voice)
        output.stopLocked(*playback.voice);
    playback.voice.reset();
    if (playback.state == EnginePlayback::State::playing ||
        playback.state == EnginePlayback::State::decoding)
        playback.state = EnginePlayback::State::stopped;
}

// Everything this sound was meant to replace: the one playing, and any still on their way or
// undecodable, which hold on to theirs.
void AudioEngine::Core::stopReplacedLocked(EnginePlayback& playback) {
    auto next = std::move(playback.replaces);
    while (next) {
        stopOneLocked(*next);
        auto after = std::move(next->replaces);
        next = std::move(after);
    }
}

// Each wait is followed by the loop's own checks, so a wake-up with nothing to do is one more
// round.
void AudioEngine::Core::runWorker() {
    MutexLock lock(mutex_);
    while (!quitting_) {
        if (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            process(job);
            lock.lock();
            continue;
        }
        if (prepareDue_) {
            if (const auto due = lastRequest_ + prepareSettleTime; SteadyClock::now() < due) {
                lock.waitUntil(wake_, due);
                continue;
            }
            prepareDue_ = false;
            const auto files = wanted_;
            const auto generation = wantedGeneration_;
            lock.unlock();
            prepareAll(files, generation);
            lock.lock();
            continue;
        }
        // The helper goes once decoding has been quiet for a while; while it is gone, the
        // worker sleeps without a time-out.
        if (!decoder_.running()) {
            lock.wait(wake_);
        } else if (lock.waitFor(wake_, decoderIdleTime) == std::cv_status::timeout &&
                   !workWaiting()) {
            lock.unlock();
            decoder_.close();
            lock.lock();
        }
    }
    lock.unlock();
    decoder_.close();
}

// Decodes what is not cached yet, giving way to any sound asked for meanwhile and to a newer
// list; a file that did not decode is not tried again.
void AudioEngine::Core::prepareAll(const std::vector<std::filesystem::path>& files,
                                   unsigned generation) {
    std::set<std::string> keys;
    std::vector<std::pair<std::string, std::filesystem::path>> missing;
    for (const auto& file : files) {
        const auto info = checkAudioFile(file);
        if (!info) continue;
        auto key = cacheKey(file, *info);
        if (!cache.contains(key) && !undecodable_.count(key)) missing.emplace_back(key, file);
        keys.insert(std::move(key));
    }
    cache.pin(std::move(keys));
    for (const auto& [key, file] : missing) {
        {
            MutexLock lock(mutex_);
            if (quitting_ || generation != wantedGeneration_) return;
            if (!jobs_.empty()) {
                prepareDue_ = true;
                return;
            }
        }
        if (auto clip = decoder_.decode(file))
            cache.put(key, std::move(clip));
        else
            undecodable_.insert(key);
    }
}

void AudioEngine::Core::process(Job& job) {
    auto clip = cache.get(job.key);
    if (!clip) {
        bool wanted = false;
        {
            PulseAudioOutput::Lock lock(output);
            wanted = job.playback->state == EnginePlayback::State::decoding;
        }
        if (!wanted) return;
        clip = decoder_.decode(job.file);
        cache.put(job.key, clip);
    }
    if (clip && !job.line.empty()) {
        auto words = cache.get(speechKey(job.line));
        if (!words) {
            words = decoder_.speak(job.line);
            cache.put(speechKey(job.line), words);
        }
        clip = followedBy(std::move(clip), words);
    }
    {
        PulseAudioOutput::Lock lock(output);
        if (clip)
            startLocked(job.playback, std::move(clip));
        else
            failLocked(*job.playback);
    }
    // The caller may have let go meanwhile; its last reference then stops it here, unlocked.
    job.playback.reset();
}

AudioEngine::AudioEngine(MainQueue& mainQueue) : AudioEngine(mainQueue, Options{}) {}

AudioEngine::AudioEngine(MainQueue& mainQueue, Options options)
    : core_(std::make_shared<Core>(mainQueue, std::move(options))) {}

AudioEngine::~AudioEngine() {
    core_->shutdown();
    core_.reset();
}

std::shared_ptr<AudioPlayback> AudioEngine::play(PlayRequest request) {
    auto info = checkAudioFile(request.file);
    if (!info) return nullptr;
    auto playback = std::make_shared<EnginePlayback>();
    playback->core_ = core_;
    playback->volume = std::clamp(request.volume, 0.0f, 1.0f);
    playback->name = request.file.filename().string();
    // Only a sound of this engine can be replaced by it.
    if (auto replaced = std::dynamic_pointer_cast<EnginePlayback>(request.replaces);
        replaced && replaced->core_.lock() == core_)
        playback->replaces = std::move(replaced);
    playback->onFinished = std::move(request.onFinished);
    playback->onFailed = std::move(request.onFailed);

    auto key = cacheKey(request.file, *info);
    auto clip = core_->cache.get(key);
    std::shared_ptr<const AudioClip> words;
    if (!request.spokenLine.empty()) words = core_->cache.get(speechKey(request.spokenLine));
    if (clip && (words || request.spokenLine.empty())) {
        core_->requested();
        PulseAudioOutput::Lock lock(core_->output);
        core_->startLocked(playback, followedBy(std::move(clip), words));
    } else {
        core_->enqueue(playback, std::move(key), request.file, std::move(request.spokenLine));
    }
    return playback;
}

void AudioEngine::prepare(std::vector<std::filesystem::path> files) {
    core_->prepare(std::move(files));
}

bool AudioEngine::connected() const {
    PulseAudioOutput::Lock lock(core_->output);
    return core_->output.connectedLocked();
}

int AudioEngine::connections() const {
    PulseAudioOutput::Lock lock(core_->output);
    return core_->output.connectionsLocked();
}

int AudioEngine::underflows() const {
    PulseAudioOutput::Lock lock(core_->output);
    return core_->output.underflowsLocked();
}

std::size_t AudioEngine::cachedBytes() const { return core_->cache.bytes(); }
std::size_t AudioEngine::cachedClips() const { return core_->cache.size(); }

}  // namespace bellwick
