#pragma once

#include "platform/Files.h"

namespace bellwick {

class PosixFiles final : public Files {
  public:
    FileRead read(const std::filesystem::path& path) const override;
    std::error_code writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    unsigned newMode = 0644) override;
};

}  // namespace bellwick
