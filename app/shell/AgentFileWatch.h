#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "platform/linux/files/PosixFiles.h"

namespace bellwick {

// Watches an agent's file while the app runs, so hooks the agent imports (Codex from Claude
// Code) are adopted at once rather than at the next launch. Agents and editors replace the file
// atomically (a new inode each time), so the folder is watched, the file itself too (it may be a
// symlink into a dotfiles folder), and both are re-armed after every change. A burst of events
// gives one call, and a file that reads as the last sync left it gives none: the sync's own
// rewrite must not start another. The file is read as every file of another program is: a FIFO
// or a device there is never waited on, only noted as unreadable.
class AgentFileWatch final : public QObject {
  public:
    static constexpr int quietMilliseconds = 250;

    AgentFileWatch(std::filesystem::path file, std::function<void()> sync,
                   QObject* parent = nullptr);

    // Records the file as it is now, as the sync left it.
    void synced();
    QStringList watched() const;

  private:
    void arm();
    void changed();
    QByteArray contents() const;

    std::filesystem::path file_;
    std::function<void()> sync_;
    PosixFiles files_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
    QByteArray lastSeen_;
    bool lastExisted_ = false;
};

}  // namespace bellwick
