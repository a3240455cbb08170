// The agents' settings texts read as each agent reads its own: Gemini CLI and Qwen Code with
// comments, Claude Code and Codex strict.
#include "agents/text/AgentFileText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CommentedSettingsCases.h"
#include "agents/AgentTable.h"
#include "agents/text/JsonComments.h"

namespace bellwick::test {
namespace {

TEST(CommentedSettingsReading, EachAgentReadsWhatItsOwnReaderReads) {
    for (const auto& c : commentedSettingsCases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, reads] :
             {std::pair{"gemini", c.geminiReads}, {"qwen", c.qwenReads}}) {
            SCOPED_TRACE(name);
            const auto root = agentfile::parse(c.text, agent(name).syntax);
            ASSERT_EQ(root.has_value(), reads);
            if (!root) continue;
            if (c.hooks) {
                EXPECT_EQ(nlohmann::json(root->at("hooks")), nlohmann::json::parse(*c.hooks));
            } else {
                EXPECT_FALSE(root->contains("hooks"));
            }
        }
        // Claude Code and Codex read strict JSON: a comment is a syntax error there.
        if (!JsonComments(c.text).empty()) {
            EXPECT_FALSE(agentfile::parse(c.text, agent("claude").syntax));
            EXPECT_FALSE(agentfile::parse(c.text, agent("codex").syntax));
        }
    }
}

}  // namespace
}  // namespace bellwick::test
