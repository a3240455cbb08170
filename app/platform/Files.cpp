/*
 * Makes FileError usable as a std::error_code: `make_error_code` pairs the enum's number with one
 * shared category, which supplies the text.
 */
#include "platform/Files.h"

#include <string>

namespace bellwick {
namespace {

class FileErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "bellwick.files"; }
    std::string message(int value) const override {
        // Without a default case, compilers can warn when a new FileError has no text here.
        switch (static_cast<FileError>(value)) {
            case FileError::notRegularFile:
                return "Not a regular file";
            case FileError::tooLarge:
                return "Too large";
            case FileError::changed:
                return "Changed while Bellwick was writing it";
            case FileError::keptChanging:
                return "The file kept changing, so Bellwick left it alone";
            case FileError::readOnly:
                return "Read-only";
            case FileError::ownerNotKept:
                return "Owned by another user, which a rewrite could not keep";
            case FileError::noAnswer:
                return "Did not answer in time";
        }
        // Reached for a number that is no enumerator, such as 0, since FileError starts at 1.
        return "Unknown file error";
    }
};

}  // namespace

const std::error_category& fileErrorCategory() {
    // Categories compare by address, so every code must refer to this one object; a second
    // instance would make equal errors differ.
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), fileErrorCategory()};
}

}  // namespace bellwick
