/*
 * Turns bursts of file system events into single sync calls. Either watcher signal re-arms the
 * watches and restarts a timer; when it runs out, the file is compared with the state last
 * recorded, and the callback runs only if they differ. The state is recorded again after each
 * callback.
 */
#include "shell/AgentFileWatch.h"

#include <QFile>

namespace bellwick {
namespace {

QString qpath(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

}  // namespace

AgentFileWatch::AgentFileWatch(std::filesystem::path file, std::function<void()> sync,
                               QObject* parent)
    : QObject(parent), file_(std::move(file)), sync_(std::move(sync)) {
    // Every further event restarts the countdown, so the check comes 250 ms after the last one.
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMilliseconds);
    connect(&quiet_, &QTimer::timeout, this, [this] { changed(); });
    auto later = [this] {
        arm();
        quiet_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, later);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, later);
    synced();
    arm();
}

void AgentFileWatch::synced() {
    lastExisted_ = std::filesystem::exists(file_);
    lastSeen_ = contents();
}

QStringList AgentFileWatch::watched() const { return watcher_.files() + watcher_.directories(); }

QByteArray AgentFileWatch::contents() const {
    const auto read = files_.read(file_);
    // A missing file and an empty one both give empty bytes here, which is why existence is
    // recorded separately.
    if (read.status != FileRead::Status::ok) return {};
    return QByteArray::fromStdString(read.bytes);
}

void AgentFileWatch::arm() {
    // The nearest folder that exists: the agent's folder may only be made later.
    std::error_code ec;
    std::filesystem::path folder = file_.parent_path();
    while (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        // The root is its own parent; without this the climb would never end.
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    QStringList wanted;
    if (!folder.empty()) wanted << qpath(folder);
    if (std::filesystem::exists(file_, ec)) wanted << qpath(file_);
    const QStringList current = watched();
    for (const QString& path : current)
        if (!wanted.contains(path)) watcher_.removePath(path);
    for (const QString& path : wanted)
        if (!current.contains(path) || path == qpath(file_)) {
            // A replaced file is a new inode: watch it afresh.
            watcher_.removePath(path);
            watcher_.addPath(path);
        }
}

void AgentFileWatch::changed() {
    const bool exists = std::filesystem::exists(file_);
    const QByteArray now = contents();
    if (exists == lastExisted_ && now == lastSeen_) return;
    if (sync_) sync_();
    // Must follow the callback: events from its own writes then compare equal and end there.
    synced();
    arm();
}

}  // namespace bellwick
