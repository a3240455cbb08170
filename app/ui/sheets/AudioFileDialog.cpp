/*
 * Asks for one or several audio files and returns their paths, or an empty list when the dialog is
 * cancelled. run() prefers the chooser set in the services and otherwise calls choose(), which
 * prepares a QFileDialog and blocks until it closes. placement() only calculates: it picks the
 * dialog's rectangle and whether the native dialog fits the screen.
 */
#include "ui/sheets/AudioFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>

namespace bellwick {

AudioFileDialog::Placement AudioFileDialog::placement(const QRect& available,
                                                      double devicePixelRatio, const QSize& wanted,
                                                      const QRect& parent) {
    Placement p;
    // Heights are compared in device pixels: 800 logical pixels at a ratio of 1.5 count as 1200.
    p.native = available.height() * devicePixelRatio >= nativeNeedsHeight;
    // A margin of the area left around it, so its edges and buttons are never cut.
    const QSize room = available.size() * 0.94;
    // In an area of 1000 by 700 the room is 940 by 658, so a wanted 1100 by 600 becomes 940 by
    // 600.
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    const QPoint centre = parent.isValid() ? parent.center() : available.center();
    QRect geometry(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size);
    // QRect::right() is left plus width minus one, hence the + 1: a width of 940 in an area from 0
    // to 999 may start anywhere from 0 to 60.
    geometry.moveLeft(
        std::clamp(geometry.left(), available.left(), available.right() - size.width() + 1));
    geometry.moveTop(
        std::clamp(geometry.top(), available.top(), available.bottom() - size.height() + 1));
    p.geometry = geometry;
    return p;
}

std::vector<std::filesystem::path> AudioFileDialog::choose(const AudioFileRequest& request) {
    QFileDialog dialog(request.parent, request.multiple ? QStringLiteral("Add Sounds")
                                                        : QStringLiteral("Add Sound"));
    dialog.setObjectName(QStringLiteral("audioFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromLatin1(filter));
    QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The home folder stands in when the download folder is unknown or does not exist.
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    dialog.setDirectory(start);
    QScreen* screen = request.parent ? request.parent->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the dialog keeps its default size and kind.
    if (screen) {
        const QWidget* over = request.parent ? request.parent->window() : nullptr;
        const Placement where =
            placement(screen->availableGeometry(), screen->devicePixelRatio(), dialog.sizeHint(),
                      over ? over->frameGeometry() : QRect());
        if (!where.native) dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setGeometry(where.geometry);
    }
    std::vector<std::filesystem::path> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) {
        // Local 8-bit bytes, so names that are not UTF-8 reach the file system unchanged.
        const QByteArray bytes = QFile::encodeName(file);
        chosen.emplace_back(std::string(bytes.constData(), std::size_t(bytes.size())));
        if (!request.multiple) break;
    }
    return chosen;
}

std::vector<std::filesystem::path> AudioFileDialog::run(UiServices& services,
                                                        const AudioFileRequest& request) {
    return services.chooseAudioFiles ? services.chooseAudioFiles(request) : choose(request);
}

}  // namespace bellwick
