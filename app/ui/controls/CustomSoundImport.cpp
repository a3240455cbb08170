#include "ui/controls/CustomSoundImport.h"

#include <QPointer>
#include <QWidget>

#include "sounds/SoundLibrary.h"
#include "ui/sheets/AudioFileDialog.h"
#include "ui/sheets/DisclaimerSheet.h"

namespace bellwick {

void CustomSoundImport::run(UiServices& services, QWidget* parent, bool multiple, Done imported) {
    QPointer<QWidget> guard = parent;
    DisclaimerSheet::runAfterAcknowledgement(
        services.defaults, parent, [&services, guard, multiple, imported = std::move(imported)] {
            if (!guard) return;
            auto chosen = AudioFileDialog::run(services, {guard, multiple});
            if (chosen.empty() || !guard) return;
            if (!multiple) chosen.resize(1);
            std::vector<std::filesystem::path> added;
            for (const auto& file : chosen)
                if (auto sound = services.library.importSound(file).sound) added.push_back(*sound);
            if (!added.empty() && guard) imported(added);
        });
}

}  // namespace bellwick
