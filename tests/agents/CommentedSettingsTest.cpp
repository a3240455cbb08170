// Gemini CLI's and Qwen Code's settings with comments, on temp HOMEs: changed in their own text
// so that every comment and every byte beside Bellwick's hooks stays; where that cannot be done,
// the user is asked once and a backup keeps the file.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "agents/AgentInstallers.h"
#include "agents/text/AgentFileText.h"

namespace bellwick::test {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The own groups as the installers lay them out at a depth of `indent`, a level `unit` further
// in each.
std::string geminiGroup(const std::string& tool, const char* word, const char* name,
                        const std::string& indent, const std::string& unit,
                        const std::string& newline = "\n") {
    // For an indent of six spaces and a unit of two, these are 8, 10 and 12 spaces. The opening
    // brace gets no indent, since the caller has already placed it; the closing one stands at
    // `indent`.
    const std::string i1 = indent + unit, i2 = i1 + unit, i3 = i2 + unit;
    return "{" + newline + i1 + "\"matcher\": \"*\"," + newline + i1 + "\"hooks\": [" + newline +
           i2 + "{" + newline + i3 + "\"name\": \"" + name + "\"," + newline + i3 +
           "\"type\": \"command\"," + newline + i3 + "\"command\": \"\\\"" + tool + "\\\" gemini " +
           word + "\"," + newline + i3 + "\"timeout\": 5000" + newline + i2 + "}" + newline + i1 +
           "]" + newline + indent + "}";
}
// Unlike Gemini's, this group has no name and no timeout, and its matcher is optional.
std::string qwenGroup(const std::string& tool, const char* word, const char* matcher,
                      const std::string& indent, const std::string& unit,
                      const std::string& newline = "\n") {
    const std::string i1 = indent + unit, i2 = i1 + unit, i3 = i2 + unit;
    std::string text = "{" + newline;
    // A null matcher leaves out the whole line, as the group for "Stop" needs it.
    if (matcher) text += i1 + "\"matcher\": \"" + matcher + "\"," + newline;
    return text + i1 + "\"hooks\": [" + newline + i2 + "{" + newline + i3 +
           "\"type\": \"command\"," + newline + i3 + "\"command\": \"\\\"" + tool + "\\\" qwen " +
           word + "\"" + newline + i2 + "}" + newline + i1 + "]" + newline + indent + "}";
}

// One file taken through install and removal. The tool's path lies in a temp HOME and is known
// only when the test runs, so the expected text is a function of it and not a constant.
struct TextCase {
    const char* name;
    // Picks both the installer and the dot folder the file is written to.
    const char* agent;
    std::string before;
    // Exactly, for the tool's path.
    std::function<std::string(const std::string& tool)> installed;
    // What removal gives back; none: `before`, byte for byte.
    std::optional<std::string> removed = std::nullopt;
};

// The tests write a file under `home`, run an installer on it and compare bytes. `files` shows or
// fails the writes, `answers` is filled before the call that may ask, and `asked` holds the
// questions that came. A test that makes several changes has to clear what it wants to count
// afresh.
class CommentedSettingsTest : public ::testing::Test {
  protected:
    // The path that the expected commands carry; it has to match the one the installers derive
    // from the same home.
    std::string tool() const { return home.home(".bellwick/bin/bellwick-hook").string(); }
    AgentInstaller& installer(const char* name) { return installers[agent(name)]; }
    fs::path file(const char* name) const {
        return home.home(std::string(".") + name + "/settings.json");
    }
    // The suffix is added to the full name, so settings.json becomes settings.json.bellwick.bak in
    // the same folder.
    fs::path backup(const char* name) const { return file(name).string() + ".bellwick.bak"; }

    // Members are built in the order they are declared: `home` and `files` have to stay above
    // `installers`, whose initialiser uses both.
    AgentTestHome home;
    // Stands in for the home's own file access, so that a test can look at the writes or make a
    // chosen one fail.
    ScriptedFiles files;
    // The user's answers to the question, in turn; none left: keep the comments.
    std::deque<bool> answers;
    // Every question is recorded here, whatever the answer, so an empty list proves that nobody
    // was asked.
    std::vector<CommentLoss> asked;
    AgentInstallers installers{
        agentTable(), AgentPorts{home.locations, files, nullptr, {}, [this](const CommentLoss& l) {
                                     asked.push_back(l);
                                     // The check for empty has to come first, as front() on an
                                     // empty deque is undefined.
                                     const bool yes = !answers.empty() && answers.front();
                                     if (!answers.empty()) answers.pop_front();
                                     return yes;
                                 }}};
};

// Each file is installed into twice and then cleaned, with an exact comparison of bytes after each
// change. The cases differ in what the new text has to take over from the file: its indent, its
// line ends, its byte order mark, or that it is all on one line.
TEST_F(CommentedSettingsTest, HooksAreEditedInTheTextAndEveryCommentStays) {
    const TextCase cases[] = {
        {"comments everywhere, the user's group last in its list with a comment after it", "gemini",
         "{\n  // model\n  \"model\": \"x\", /* trailing */\n  \"hooks\": {\n"
         "    \"Notification\": [\n"
         "      {\"hooks\": [{\"type\": \"command\", \"command\": \"notify-send hi\"}]} // mine\n"
         "    ]\n  }\n}\n",
         [](const std::string& tool) {
             // The comma goes straight after the user's group and ahead of the comment; behind the
             // // it would be part of the comment, and the list would be broken. "Notification"
             // keeps its place as the list that was already there, and "AfterAgent" is added after
             // it.
             return "{\n  // model\n  \"model\": \"x\", /* trailing */\n  \"hooks\": {\n"
                    "    \"Notification\": [\n"
                    "      {\"hooks\": [{\"type\": \"command\", \"command\": \"notify-send "
                    "hi\"}]}, "
                    "// mine\n      " +
                    geminiGroup(tool, "notification", "bellwick-needs-you", "      ", "  ") +
                    "\n    ],\n    \"AfterAgent\": [\n      " +
                    geminiGroup(tool, "done", "bellwick-done", "      ", "  ") +
                    "\n    ]\n  }\n}\n";
         }},
        {"one line, a comment after it", "gemini",
         "{\"security\": {\"auth\": {\"selectedType\": \"gemini-api-key\"}}} // mine\n",
         [](const std::string& tool) {
             // A file on one line gets its hooks on that line too, spaced after commas and colons,
             // and the comment stays behind the closing brace.
             return "{\"security\": {\"auth\": {\"selectedType\": \"gemini-api-key\"}}, "
                    "\"hooks\": {\"AfterAgent\": [{\"matcher\": \"*\", \"hooks\": [{\"name\": "
                    "\"bellwick-done\", \"type\": \"command\", \"command\": \"\\\"" +
                    tool +
                    "\\\" gemini done\", \"timeout\": 5000}]}], \"Notification\": [{\"matcher\": "
                    "\"*\", \"hooks\": [{\"name\": \"bellwick-needs-you\", \"type\": \"command\", "
                    "\"command\": \"\\\"" +
                    tool + "\\\" gemini notification\", \"timeout\": 5000}]}]}} // mine\n";
         }},
        {"a byte order mark, CRLF lines and four spaces", "qwen",
         "\xEF\xBB\xBF{\r\n    // mine\r\n    \"model\": {\"name\": \"qwen3\"}\r\n}\r\n",
         [](const std::string& tool) {
             // The added lines have to end as the file's own do. Its four spaces are the unit as
             // well, so the groups stand at twelve.
             const std::string nl = "\r\n";
             return "\xEF\xBB\xBF{" + nl + "    // mine" + nl +
                    "    \"model\": {\"name\": \"qwen3\"}," + nl + "    \"hooks\": {" + nl +
                    "        \"Stop\": [" + nl + "            " +
                    qwenGroup(tool, "done", nullptr, "            ", "    ", nl) + nl +
                    "        ]," + nl + "        \"Notification\": [" + nl + "            " +
                    qwenGroup(tool, "notification", "permission_prompt", "            ", "    ",
                              nl) +
                    nl + "        ]" + nl + "    }" + nl + "}" + nl;
         }},
        {"tabs, and a comment between the user's groups", "qwen",
         "{\n\t\"hooks\": {\n\t\t\"Stop\": [\n\t\t\t{\"hooks\": []},\n\t\t\t// and then\n"
         "\t\t\t{\"hooks\": [{\"type\": \"command\", \"command\": \"say done\"}]}\n\t\t]\n\t}\n}",
         [](const std::string& tool) {
             // The unit is a tab here, so the group stands at three of them. The user's empty
             // group and the comment between the groups stay, and no line end is added after the
             // last brace, as the file had none.
             return "{\n\t\"hooks\": {\n\t\t\"Stop\": [\n\t\t\t{\"hooks\": []},\n\t\t\t// and "
                    "then\n\t\t\t{\"hooks\": [{\"type\": \"command\", \"command\": \"say "
                    "done\"}]},\n\t\t\t" +
                    qwenGroup(tool, "done", nullptr, "\t\t\t", "\t") +
                    "\n\t\t],\n\t\t\"Notification\": [\n\t\t\t" +
                    qwenGroup(tool, "notification", "permission_prompt", "\t\t\t", "\t") +
                    "\n\t\t]\n\t}\n}";
         }},
        {"nothing but a comment in the object", "gemini", "{ /* empty for now */ }\n",
         [](const std::string& tool) {
             // With no member to take an indent from, the unit is two spaces. The hooks go in
             // front of the comment, which moves to a line of its own; that line break stays after
             // removal, which is why this case names its own `removed` text.
             return "{\n  \"hooks\": {\n    \"AfterAgent\": [\n      " +
                    geminiGroup(tool, "done", "bellwick-done", "      ", "  ") +
                    "\n    ],\n    \"Notification\": [\n      " +
                    geminiGroup(tool, "notification", "bellwick-needs-you", "      ", "  ") +
                    "\n    ]\n  }\n /* empty for now */ }\n";
         },
         "{\n /* empty for now */ }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = home.write(std::string(".") + c.agent + "/settings.json", c.before);
        ASSERT_EQ(installer(c.agent).install(), std::nullopt);
        EXPECT_EQ(readText(path), c.installed(tool()));
        // The Gemini cases share one backup path, so this holds only if each first install
        // replaces the backup left by the case before.
        EXPECT_EQ(readText(backup(c.agent)), c.before);
        EXPECT_TRUE(installer(c.agent).isInstalled());

        // Forgets the writes of the first install, so that any write seen below comes from the
        // second.
        files.writes.clear();
        ASSERT_EQ(installer(c.agent).install(), std::nullopt);
        EXPECT_TRUE(files.writes.empty()) << "twice is once";

        ASSERT_EQ(installer(c.agent).uninstall(), std::nullopt);
        EXPECT_EQ(readText(path), c.removed.value_or(c.before));
        // `asked` is not cleared between the cases, so this covers every change made so far.
        EXPECT_TRUE(asked.empty());
    }
}

// Bellwick's group of an earlier home folder, with a comment of the user's inside it: the group
// goes on every change, and its comment with it.
const std::string commentInBellwicksGroup =
    "{\n  // mine\n  \"hooks\": {\n    \"AfterAgent\": [\n      {\n        // Bellwick's\n"
    "        \"matcher\": \"*\",\n        \"hooks\": [{\"name\": \"bellwick-done\", \"type\": "
    "\"command\", \"command\": \"\\\"/old/.bellwick/bin/bellwick-hook\\\" gemini done\", "
    "\"timeout\": 5000}]\n      }\n    ]\n  }\n}\n";

TEST_F(CommentedSettingsTest, WhereACommentWouldGoTheUserIsAskedOnceAndABackupKeepsIt) {
    // The paths are expected in their short form with ~, not as the folders of the temp HOME.
    const CommentLoss loss{"gemini", "Gemini CLI", "~/.gemini/settings.json",
                           "~/.gemini/settings.json.bellwick.bak"};
    const struct {
        const char* name;
        // False means removal, which has to ask as well, because the comment sits inside the group
        // that goes.
        bool install;
        bool yes;
    } cases[] = {
        {"install, kept", true, false},
        {"install, dropped", true, true},
        {"removal, kept", false, false},
        {"removal, dropped", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        // A backup left by an earlier case would defeat the check that a refusal makes none.
        fs::remove(backup("gemini"));
        const auto path = home.write(".gemini/settings.json", commentInBellwicksGroup);
        // Replaces the whole queue, so no answer left from an earlier case is used. A second
        // question would get the default no, and the count below would show it.
        answers = {c.yes};
        const auto result =
            c.install ? installer("gemini").install() : installer("gemini").uninstall();
        ASSERT_EQ(asked.size(), 1u) << "asked once";
        EXPECT_EQ(asked[0].agent, loss.agent);
        EXPECT_EQ(asked[0].displayName, loss.displayName);
        EXPECT_EQ(asked[0].file, loss.file);
        EXPECT_EQ(asked[0].backup, loss.backup);
        if (!c.yes) {
            // A no comes back as an error of its own kind, not as success, though the file is
            // unchanged as wanted.
            ASSERT_TRUE(result && result->declinedByUser());
            EXPECT_EQ(result->description(),
                      "Bellwick left your ~/.gemini/settings.json as it is, with its comments.");
            EXPECT_EQ(readText(path), commentInBellwicksGroup);
            EXPECT_FALSE(fs::exists(backup("gemini")));
            continue;
        }
        ASSERT_EQ(result, std::nullopt);
        EXPECT_EQ(readText(backup("gemini")), commentInBellwicksGroup) << "the comments live on";
        const auto written = readText(path);
        // After a yes no comment is left at all: "// mine" goes too, though it stands outside
        // Bellwick's group, so only the backup still has it.
        EXPECT_TRUE(agentfile::comments(written, AgentFileSyntax::commentedJson).empty());
        EXPECT_EQ(installer("gemini").isInstalled(), c.install);
        const auto document = agentfile::parse(written, AgentFileSyntax::commentedJson);
        ASSERT_TRUE(document);
        // The old group was the only one in the file, so after removal the emptied list and the
        // "hooks" around it are gone as well.
        EXPECT_EQ(document->contains("hooks"), c.install);
    }
}

TEST_F(CommentedSettingsTest, WithoutAnyoneToAskOrABackupTheCommentsStay) {
    // No one to ask: the command line, a remote machine.
    AgentTestHome bare;
    // Only the locations and the files are given; the question is left out of the ports, so there
    // is no one to call.
    AgentInstallers unasked(agentTable(), AgentPorts{bare.locations, bare.files});
    const auto path = bare.write(".gemini/settings.json", commentInBellwicksGroup);
    const auto refused = unasked[agent("gemini")].install();
    // This error is told apart from a user's no: here the description says what to do, while after
    // a no there is nothing to explain.
    ASSERT_TRUE(refused && refused->commentedFile());
    EXPECT_FALSE(refused->declinedByUser());
    EXPECT_EQ(refused->description(),
              "Bellwick can't change your ~/.gemini/settings.json without dropping its comments, "
              "so it left the file as it is. Move the comments out of Bellwick's hooks, then try "
              "again.");
    EXPECT_EQ(readText(path), commentInBellwicksGroup);

    // A yes, but the backup cannot be made: nothing is written.
    home.write(".gemini/settings.json", commentInBellwicksGroup);
    // Only the write of the backup is made to fail. That settings.json is unchanged below shows
    // that the backup comes first and that its failure ends the install.
    files.fail(ScriptedFiles::Operation::write, std::make_error_code(std::errc::no_space_on_device),
               backup("gemini"));
    answers = {true};
    const auto failed = installer("gemini").install();
    ASSERT_TRUE(failed && failed->platform());
    // The error names the backup, not settings.json, so it is clear which write failed.
    EXPECT_EQ(failed->platform()->path, backup("gemini"));
    EXPECT_EQ(readText(file("gemini")), commentInBellwicksGroup);
}

// Here the syntax itself is refused, as opposed to a comment that would be lost: the error is
// invalidFile, and both install and removal have to leave every byte. What counts is the agent's
// own syntax, so a byte order mark that is fine for Qwen is refused for Gemini, and a plain
// comment is refused for Claude Code and Codex.
TEST_F(CommentedSettingsTest, FilesTheAgentCannotReadAreNeverChanged) {
    const struct {
        const char* agent;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"gemini", ".gemini/settings.json", "{\n  \"theme\": \"dark\", // a trailing comma\n}\n"},
        {"gemini", ".gemini/settings.json", "\xEF\xBB\xBF{\"theme\": \"dark\"}"},
        {"qwen", ".qwen/settings.json", "{\"hooks\": {\"Stop\": [],}}"},
        {"qwen", ".qwen/settings.json", "{\"theme\": \"dark\" /* \v */}"},
        // Claude Code and Codex read strict JSON.
        {"claude", ".claude/settings.json", "{\n  // mine\n  \"model\": \"opus\"\n}\n"},
        {"codex", ".codex/hooks.json", "{\"hooks\": {}} /* mine */"},
    };
    for (const auto& [name, relative, bytes] : cases) {
        SCOPED_TRACE(bytes);
        const auto path = home.write(relative, bytes);
        const auto refused = installer(name).install();
        ASSERT_TRUE(refused && refused->invalidFile());
        EXPECT_EQ(readText(path), bytes);
        // Removal has to report an error too; silence would look as if the hooks had been taken
        // out.
        EXPECT_TRUE(installer(name).uninstall().has_value());
        EXPECT_EQ(readText(path), bytes);
    }
    // The refusal comes before any question, since a yes could not make these files readable.
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace bellwick::test
