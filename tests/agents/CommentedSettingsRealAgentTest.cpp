// Gemini CLI's and Qwen Code's own settings loaders, run offline on files in a temp HOME: the
// settings they read or refuse are the ones Bellwick reads or refuses, and what they read of the
// hooks Bellwick wrote into a file with comments is exactly what Bellwick meant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "AgentTestHome.h"
#include "agents/AgentHookFile.h"
#include "agents/AgentInstallers.h"
#include "agents/HookGroups.h"
#include "agents/text/AgentFileText.h"
#include "support/RealAgents.h"
#include "text/CommentedSettingsCases.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// The name is more than a label: it picks the agent's folder in the cache, its dot folder in the
// temp HOME, its row in the agent table and the test's suffix, so one string has to fit all four.
struct AgentReader {
    const char* name;
    fs::path entry;  // in the agents' cache: the file the agent's command runs
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AgentReader; without it a failing test would show the parameter as raw bytes.
void PrintTo(const AgentReader& reader, std::ostream* out) { *out << reader.name; }

// The paths are relative and are joined to the cache folder in SetUp and agentReads.
const AgentReader readers[] = {
    {"gemini", "gemini/node_modules/@google/gemini-cli/bundle/gemini.js"},
    {"qwen", "qwen/node_modules/@qwen-code/qwen-code/cli.js"},
};

// Makes one word for the shell. Inside single quotes nothing is special but the quote itself, so
// that one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the agent read of the user's settings: its "hooks" (null without), or none and why it
// refused.
struct AgentRead {
    std::optional<nlohmann::json> hooks;
    // Filled exactly when `hooks` has no value; a file that was read but has no hooks gives a JSON
    // null there and leaves this empty.
    std::string refused;
};

// Each test writes settings.json into the temp HOME, has the agent's own loader read it through
// agentReads, and compares that with bellwickReads or with the expected JSON. Both read the same
// file from the disk, so it has to be in place before either is called.
class CommentedSettingsRealAgentTest : public ::testing::TestWithParam<AgentReader> {
  protected:
    void SetUp() override {
        const auto cache = realAgentsCache();
        // A note in .unusable comes first, so that its reason is the one reported even where the
        // agent's files are missing too.
        if (auto why = readText(cache / GetParam().name / ".unusable"); !why.empty())
            BELLWICK_REAL_AGENT_CANNOT_RUN(std::string(GetParam().name) + ": " + why);
        if (!fs::exists(cache / GetParam().entry) || !fs::exists(realAgentsNodeBin() / "node"))
            BELLWICK_REAL_AGENT_CANNOT_RUN(std::string(GetParam().name) + " is not in " +
                                           cache.string() + " (scripts/agents.sh)");
        // Only a trial run tells whether a namespace may be made here; it fails the same way when
        // the unshare command is absent.
        if (std::system("unshare -n true >/dev/null 2>&1") != 0)
            BELLWICK_REAL_AGENT_CANNOT_RUN("cannot make a network namespace here (unshare -n)");
    }

    const AgentRow& row() const { return agent(GetParam().name); }
    fs::path file() const {
        return home.home(std::string(".") + GetParam().name + "/settings.json");
    }

    // The agent's loader on the temp HOME, in a network namespace of its own with no way out.
    AgentRead agentReads() const {
        // The reader starts in this folder and also gets it as its last argument; it lies inside
        // the temp HOME, so no project of the machine's comes into play.
        const auto work = home.home("project");
        fs::create_directories(work);
        const auto out = home.home("reader.out");
        // env -i drops the caller's whole environment, so no variable set on the machine can
        // change what the loader reads; HOME and PATH are then the only ones handed on. The node
        // folder comes first in PATH, ahead of any node of the system. Output and errors go to
        // separate files, so a warning cannot spoil the JSON answer.
        const std::string line =
            "cd " + quoted(work.string()) + " && env -i " +
            quoted("HOME=" + home.home("").string()) + " " +
            quoted("PATH=" + realAgentsNodeBin().string() + ":/usr/bin:/bin") +
            " unshare -n node " +
            quoted((fs::path(BELLWICK_SOURCE_DIR) / "tests/agents/agent-settings-reader.mjs")
                       .string()) +
            " " + quoted((realAgentsCache() / GetParam().entry).string()) + " " +
            quoted(work.string()) + " >" + quoted(out.string()) + " 2>" +
            quoted(home.home("reader.err").string());
        AgentRead result;
        // Any step of the line can end here, from cd to node, and what was written to the error
        // file is kept as the reason.
        if (std::system(line.c_str()) != 0) {
            result.refused = "the reader failed: " + readText(home.home("reader.err"));
            return result;
        }
        // With exceptions off, text that is not JSON comes back as a discarded value, which the
        // next line turns into a reason that quotes the output.
        const auto answer = nlohmann::json::parse(readText(out), nullptr, false);
        if (answer.is_discarded() || !answer.is_object()) {
            result.refused =
                "the reader said: " + readText(out) + readText(home.home("reader.err"));
        } else if (answer.contains("refused")) {
            result.refused = answer["refused"].get<std::string>();
        } else {
            // `answer` is const, so a missing key is not added on access: the reader has to print
            // "hooks" even when it is null.
            result.hooks = answer["hooks"];
        }
        return result;
    }

    // What Bellwick reads of "hooks" in the file, null without.
    nlohmann::json bellwickReads() const {
        const auto root = agentfile::parse(readText(file()), row().syntax);
        // A string equals neither null nor a hooks object, so an unreadable file cannot pass for
        // one without hooks.
        if (!root) return "unreadable";
        if (!root->contains("hooks")) return nullptr;
        // Going through text gives the same JSON type that the agent's answer has, whose objects
        // compare without regard to the order of their keys.
        return nlohmann::json::parse(*hookgroups::serialise(root->at("hooks")));
    }

    AgentTestHome home;
};

TEST_P(CommentedSettingsRealAgentTest, TheAgentReadsAndRefusesWhatBellwickDoes) {
    for (const auto& c : commentedSettingsCases) {
        SCOPED_TRACE(c.name);
        home.write(std::string(".") + GetParam().name + "/settings.json", c.text);
        // Whether a file is readable is noted per agent, as the two loaders do not accept the same
        // texts.
        const bool reads = std::string(GetParam().name) == "gemini" ? c.geminiReads : c.qwenReads;
        const auto read = agentReads();
        // Has to stop the test on a mismatch, since the lines below dereference the hooks.
        ASSERT_EQ(read.hooks.has_value(), reads) << read.refused;
        EXPECT_EQ(agentfile::parse(c.text, row().syntax).has_value(), reads);
        if (!reads) continue;
        EXPECT_EQ(*read.hooks, c.hooks ? nlohmann::json::parse(*c.hooks) : nlohmann::json(nullptr));
        EXPECT_EQ(*read.hooks, bellwickReads());
    }
}

TEST_P(CommentedSettingsRealAgentTest, WhatBellwickWritesAmidTheCommentsIsWhatTheAgentRuns) {
    // The agent's own first event, so that the same starts fit both agents and the user's group
    // shares a list with one of Bellwick's.
    const std::string event(row().hooks[0].event);
    const std::string user = R"({"hooks": [{"type": "command", "command": "notify-send done"}]})";
    struct Start {
        const char* name;
        std::string text;
        bool byteOrderMark = false;
    };
    const Start starts[] = {
        {"comments around the user's group",
         "// mine\n{\n  \"model\": {\"name\": \"x\"}, /* the model */\n  \"hooks\": {\n    \"" +
             event + "\": [\n      " + user + " // notify\n    ]\n  }\n}\n"},
        {"one line", "{\"model\": {\"name\": \"x\"}} // one line\n"},
        {"a byte order mark and CRLF lines",
         "\xEF\xBB\xBF{\r\n  // mine\r\n  \"hooks\": {\"" + event + "\": [" + user + "]}\r\n}\r\n",
         true},
        {"a comment inside Bellwick's old group, which goes with it",
         "{\n  \"hooks\": {\"" + event +
             "\": [{\n    // Bellwick's\n    \"hooks\": [{\"type\": \"command\", \"command\": "
             "\"\\\"/old/.bellwick/bin/bellwick-hook\\\" " +
             GetParam().name + " done\"}]\n  }]}\n}\n"},
    };
    // Counts across all starts and is not reset. The last one adds its single question at install;
    // the uninstall after it adds none, because the rewritten file has no comment left.
    int asked = 0;
    AgentInstallers installers(
        agentTable(), AgentPorts{home.locations, home.files, nullptr, {}, [&](const CommentLoss&) {
                                     // The comma operator counts the question and then answers
                                     // yes, so the change goes ahead.
                                     return ++asked, true;
                                 }});
    AgentInstaller& installer = installers[row()];
    for (const auto& start : starts) {
        // An agent whose syntax does not allow the mark would refuse this file, and there would be
        // nothing to install into.
        if (start.byteOrderMark && row().syntax != AgentFileSyntax::commentedJsonAfterBom) continue;
        SCOPED_TRACE(start.name);
        home.write(std::string(".") + GetParam().name + "/settings.json", start.text);
        ASSERT_EQ(installer.install(), std::nullopt);
        auto read = agentReads();
        ASSERT_TRUE(read.hooks) << read.refused << "\n" << readText(file());
        EXPECT_EQ(*read.hooks, bellwickReads()) << readText(file());
        // Equal readings alone would also hold if nothing had been written, so Bellwick's groups
        // are looked for in what the agent read.
        EXPECT_TRUE(AgentHookFile::hasOwnGroups(row(), {{"hooks", HookDocument(*read.hooks)}}));

        ASSERT_EQ(installer.uninstall(), std::nullopt);
        // The agent has to be able to read the file after removal too, where a comma left behind
        // would make it refuse.
        read = agentReads();
        ASSERT_TRUE(read.hooks) << read.refused << "\n" << readText(file());
        EXPECT_EQ(*read.hooks, bellwickReads()) << readText(file());
    }
    EXPECT_EQ(asked, 1) << "the last start's comment, once: the file is rewritten without it";
}

INSTANTIATE_TEST_SUITE_P(Agents, CommentedSettingsRealAgentTest, ::testing::ValuesIn(readers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bellwick::test
