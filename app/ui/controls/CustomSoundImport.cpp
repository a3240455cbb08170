/*
 * Runs the import as a chain of nested callbacks: acknowledging the disclaimer opens the file
 * dialog, its choice goes to the replace question, and the resulting plan drives the copying loop.
 * The callbacks hold `services` by reference, so it must outlive them. The parent is held through
 * a QPointer, which turns null when the widget is destroyed, and is tested again after steps
 * during which that can happen. A file that fails does not stop the loop.
 */
#include "ui/controls/CustomSoundImport.h"

#include <QPointer>
#include <QWidget>

#include "sounds/SoundLibrary.h"
#include "ui/sheets/AudioFileDialog.h"
#include "ui/sheets/DisclaimerSheet.h"
#include "ui/sheets/ImportFailureAlert.h"
#include "ui/sheets/ReplaceSheet.h"

namespace bellwick {

void CustomSoundImport::run(UiServices& services, QWidget* parent, bool multiple, Done imported) {
    QPointer<QWidget> guard = parent;
    DisclaimerSheet::runAfterAcknowledgement(
        services.defaults, parent, [&services, guard, multiple, imported = std::move(imported)] {
            if (!guard) return;
            auto chosen = AudioFileDialog::run(services, {guard, multiple});
            if (chosen.empty() || !guard) return;
            // The list is known to be non-empty here, so this can only shorten it, never add an
            // empty path.
            if (!multiple) chosen.resize(1);
            ReplaceSheet::askAbout(services.library, guard, chosen,
                                   [&services, guard, imported](const ImportPlan& plan) {
                                       std::vector<std::filesystem::path> added;
                                       std::vector<ImportFailure> failures;
                                       for (const auto& file : plan.entries()) {
                                           auto result = services.library.importSound(
                                               file.source, file.ifTaken());
                                           if (result.sound)
                                               added.push_back(*result.sound);
                                           else
                                               failures.push_back({file.source, result.error});
                                       }
                                       // Sounds already copied stay in the library when the parent
                                       // has gone; only the callback is skipped. Callers may use
                                       // the first element without testing for an empty list.
                                       if (!added.empty() && guard) imported(added);
                                       ImportFailureAlert::show(services.alerts, guard, failures);
                                   });
        });
}

}  // namespace bellwick
