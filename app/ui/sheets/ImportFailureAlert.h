#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "qt/Alerts.h"

class QObject;

namespace bellwick {

struct ImportFailure {
    std::filesystem::path source;
    std::error_code error;
};

// The alert of sounds that could not be imported, and why: one file by its name, several in
// one alert with a line each.
class ImportFailureAlert {
  public:
    static constexpr const char* id = "alert.soundImport";

    static Alert of(const std::vector<ImportFailure>& failures);
    // After the current event, while `context` lives: not from inside a file dialog's or a
    // worker's stack.
    static void show(AlertPresenter& alerts, QObject* context,
                     const std::vector<ImportFailure>& failures);
};

}  // namespace bellwick
