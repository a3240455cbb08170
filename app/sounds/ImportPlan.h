#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sounds/SoundLibrary.h"

namespace bellwick {

// The files the user chose to import, in order, and what to do with each whose name a custom
// sound already has (or an earlier file of the same choice takes): the user's answer, asked
// one clash at a time, or once for all that are left. A file whose name is free is never put
// over another, even should the name be taken by the time it is copied.
class ImportPlan {
  public:
    struct Entry {
        std::filesystem::path source;
        bool clashes = false;
        std::optional<NameTaken> answer;  // asked for clashes only
        // With Keep Both, the name the copy gets, as far as can be told now.
        std::filesystem::path keptAs;
        NameTaken ifTaken() const { return answer.value_or(NameTaken::keepBoth); }
    };

    // `taken` tells whether the library has a sound of a file name.
    ImportPlan(const std::vector<std::filesystem::path>& sources,
               const std::function<bool(const std::filesystem::path& name)>& taken);

    const std::vector<Entry>& entries() const { return entries_; }
    // The next clash without an answer, or none when every one has one.
    const Entry* nextQuestion() const;
    // The clashes still without an answer, the next one included.
    std::size_t questionsLeft() const;
    // Answers the next question, or it and all the ones after it.
    void answer(NameTaken answer, bool forAllLeft);

  private:
    std::vector<Entry> entries_;
};

}  // namespace bellwick
