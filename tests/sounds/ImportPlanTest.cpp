/*
 * Builds import plans from a list of paths and a callback that tells which names are taken, then
 * checks what each plan makes of them. The first test looks at what is settled on construction:
 * whether a file clashes, and the name its copy would get. The second works through the questions,
 * one answer at a time until nextQuestion() returns null, and reads the outcome from the entries.
 * The tests create no files, so the paths serve only as names.
 */
#include "sounds/ImportPlan.h"

#include <gtest/gtest.h>

#include <set>

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

struct Expected {
    bool clashes;
    const char* keptAs;
};

TEST(ImportPlanTest, AFileClashesWithTheLibraryOrAnEarlierFileOfTheSameChoice) {
    const std::set<fs::path> library{"beep.wav", "beep 2.wav", "Other.MP3"};
    const ImportPlan plan(
        {"/a/beep.wav", "/b/new.mp3", "/c/new.mp3", "/d/beep.wav", "/e/other.mp3", "/f/beep 3.wav"},
        [&](const fs::path& name) { return library.count(name) > 0; });
    // The last file clashes although neither the library nor another source has its name: "beep
    // 3.wav" is set aside for the first file's copy, so its own copy becomes "beep 3 2.wav".
    const Expected expected[] = {
        {true, "beep 3.wav"},                        // 2 is taken
        {false, "new.mp3"},    {true, "new 2.mp3"},  // the file before it takes the name
        {true, "beep 4.wav"},                        // and the first one's copy takes 3
        {false, "other.mp3"},   // names are told apart by case, as the disk does
        {true, "beep 3 2.wav"}  // a copy kept beside would have this name
    };
    ASSERT_EQ(plan.entries().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(plan.entries()[i].source);
        EXPECT_EQ(plan.entries()[i].clashes, expected[i].clashes);
        EXPECT_EQ(plan.entries()[i].keptAs, expected[i].keptAs);
    }
}

TEST(ImportPlanTest, EachClashIsAnsweredInTurnOrAllThatAreLeftAtOnce) {
    struct Answer {
        NameTaken answer;
        bool forAllLeft;
    };
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        std::vector<NameTaken> result;  // of the four files, the second of which is free
    };
    using enum NameTaken;
    const Case cases[] = {
        {"one by one",
         {{replace, false}, {keepBoth, false}, {replace, false}},
         {replace, keepBoth, keepBoth, replace}},
        {"all at the first", {{replace, true}}, {replace, keepBoth, replace, replace}},
        {"the rest at the second",
         {{keepBoth, false}, {replace, true}},
         {keepBoth, keepBoth, replace, replace}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportPlan plan({"/a/x.wav", "/b/free.wav", "/c/y.wav", "/d/z.wav"},
                        [](const fs::path& name) { return name != "free.wav"; });
        EXPECT_EQ(plan.questionsLeft(), 3u);
        for (const auto& a : c.answers) {
            ASSERT_NE(plan.nextQuestion(), nullptr);
            plan.answer(a.answer, a.forAllLeft);
        }
        EXPECT_EQ(plan.nextQuestion(), nullptr);
        EXPECT_EQ(plan.questionsLeft(), 0u);
        std::vector<NameTaken> result;
        // The free file has no answer, yet its ifTaken() reads keepBoth. That is why the second
        // element is keepBoth in each expected row, even where replace was given for all that are
        // left.
        for (const auto& entry : plan.entries()) result.push_back(entry.ifTaken());
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(plan.entries()[1].answer) << "a free name is never asked about";
    }
}

}  // namespace
}  // namespace bellwick::test
