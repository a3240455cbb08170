/*
 * Finds all name clashes among the chosen files up front, then collects the user's answers. The
 * questions and answer() walk the entries in the same order with the same test, so a single answer
 * lands on the entry nextQuestion() returned.
 */
#include "sounds/ImportPlan.h"

namespace bellwick {

namespace fs = std::filesystem;

ImportPlan::ImportPlan(const std::vector<fs::path>& sources,
                       const std::function<bool(const fs::path& name)>& taken) {
    // Names on disk, and the ones this choice itself takes as it goes.
    std::set<fs::path> planned;
    auto used = [&](const fs::path& name) { return planned.count(name) || taken(name); };
    for (const auto& source : sources) {
        Entry entry{source, false, std::nullopt, {}};
        const auto name = source.filename();
        entry.clashes = used(name);
        entry.keptAs = name;
        // Two files named x.wav, with none in the library: the first keeps its name, the second
        // clashes and gets the name numbered 2.
        for (int n = 2; n <= 99 && used(entry.keptAs); ++n)
            entry.keptAs = SoundLibrary::numberedName(name, n);
        // Both names are reserved, so later files avoid either one, whatever the answer.
        planned.insert(name);
        planned.insert(entry.keptAs);
        entries_.push_back(std::move(entry));
    }
}

const ImportPlan::Entry* ImportPlan::nextQuestion() const {
    for (const auto& entry : entries_)
        if (entry.clashes && !entry.answer) return &entry;
    return nullptr;
}

std::size_t ImportPlan::questionsLeft() const {
    std::size_t left = 0;
    for (const auto& entry : entries_)
        if (entry.clashes && !entry.answer) ++left;
    return left;
}

void ImportPlan::answer(NameTaken answer, bool forAllLeft) {
    for (auto& entry : entries_) {
        if (!entry.clashes || entry.answer) continue;
        entry.answer = answer;
        if (!forAllLeft) return;
    }
}

}  // namespace bellwick
