/*
 * Asks the user for audio files and returns the chosen paths. Calls go through run, which uses the
 * chooser in the services when one is set and otherwise falls back to choose. The latter shows a
 * modal dialog and blocks until it is closed.
 */
#include "ui/sheets/AudioFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

namespace bellwick {

std::vector<std::filesystem::path> AudioFileDialog::choose(const AudioFileRequest& request) {
    QFileDialog dialog(request.parent, request.multiple ? QStringLiteral("Add Sounds")
                                                        : QStringLiteral("Add Sound"));
    dialog.setObjectName(QStringLiteral("audioFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromLatin1(filter));
    QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The download location can be empty or name a folder that does not exist; the home folder
    // then takes its place.
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    dialog.setDirectory(start);
    std::vector<std::filesystem::path> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) {
        // Local 8-bit bytes, so names that are not UTF-8 reach the file system unchanged.
        const QByteArray bytes = QFile::encodeName(file);
        chosen.emplace_back(std::string(bytes.constData(), std::size_t(bytes.size())));
        // Keeps the result to one path for a single-file request, whatever the dialog returns.
        if (!request.multiple) break;
    }
    return chosen;
}

std::vector<std::filesystem::path> AudioFileDialog::run(UiServices& services,
                                                        const AudioFileRequest& request) {
    return services.chooseAudioFiles ? services.chooseAudioFiles(request) : choose(request);
}

}  // namespace bellwick
