/*
 * Gathers a batch of failed imports into one alert and runs it from the event loop. The alert is
 * built before the call is queued, so the caller's `failures` may be gone by the time it shows.
 */
#include "ui/sheets/ImportFailureAlert.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "platform/FailureReason.h"

namespace bellwick {

Alert ImportFailureAlert::of(const std::vector<ImportFailure>& failures) {
    Alert alert;
    alert.id = id;
    if (failures.size() == 1) {
        alert.message = "Couldn't import “" + failures.front().source.filename().string() + "”";
        alert.informativeText = sentence(failureReason(failures.front().error));
        return alert;
    }
    alert.message = "Couldn't import " + std::to_string(failures.size()) + " sounds";
    for (const auto& failure : failures) {
        // The break goes before each line but the first, so the text has no empty last line.
        if (!alert.informativeText.empty()) alert.informativeText += '\n';
        alert.informativeText +=
            failure.source.filename().string() + ": " + failureReason(failure.error);
    }
    return alert;
}

void ImportFailureAlert::show(AlertPresenter& alerts, QObject* context,
                              const std::vector<ImportFailure>& failures) {
    // An empty list would otherwise read as "0 sounds".
    if (failures.empty() || !context) return;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [&alerts, guard, alert = of(failures)] {
            // `alerts` is captured by reference and must still exist when the queued call runs.
            if (guard) alerts.run(alert);
        },
        Qt::QueuedConnection);
}

}  // namespace bellwick
