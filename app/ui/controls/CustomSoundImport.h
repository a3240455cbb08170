#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "qt/UiServices.h"

namespace bellwick {

// "Add": behind the disclaimer, the audio file dialog, then each chosen file imported into the
// library in turn. `imported` gets the new sounds that were copied, and is not called when the
// dialog was cancelled or `parent` has gone; files that could not be copied are named in an
// alert.
class CustomSoundImport {
  public:
    using Done = std::function<void(const std::vector<std::filesystem::path>& imported)>;
    static void run(UiServices& services, QWidget* parent, bool multiple, Done imported);
};

}  // namespace bellwick
