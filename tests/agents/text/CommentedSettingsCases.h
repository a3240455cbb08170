#pragma once

// Settings texts at the edges of how Gemini CLI and Qwen Code read their settings (comments
// blanked out as strip-json-comments 3 does, then JSON.parse; Qwen Code drops a leading byte
// order mark first), with what each agent makes of them. The agents' own loaders are held to
// these in the real-agent reader test, Bellwick's reader in AgentFileTextTest.
#include <optional>
#include <string>

namespace bellwick::test {

struct CommentedSettingsCase {
    const char* name;
    std::string text;
    bool geminiReads;
    bool qwenReads;
    // What "hooks" holds where the agents read the file; none: no "hooks".
    std::optional<std::string> hooks;
};

inline const CommentedSettingsCase commentedSettingsCases[] = {
    {"line and block comments",
     "// Gemini settings\n{\n  /* the model */ \"model\": {\"name\": \"x\"}, // mine\n"
     "  \"hooks\": {\"Stop\": [] /* none yet */}\n}\n",
     true, true, R"({"Stop": []})"},
    {"a comment's markers inside a string",
     R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "echo // not /* a comment"}]}]}})",
     true, true,
     R"({"Stop": [{"hooks": [{"type": "command", "command": "echo // not /* a comment"}]}]})"},
    {"a quote after an escaped backslash ends the string", "{\"hooks\": {\"x\\\\\": [] // \"\n}}",
     true, true, R"({"x\\": []})"},
    {"a block comment left open at the end", "{\"hooks\": {}} /* open", true, true, "{}"},
    {"a carriage return does not end a line comment",
     "{\"hooks\": {\"Stop\": []} // x\r, \"hooks\": {}\n}", true, true, R"({"Stop": []})"},
    {"a trailing comma in an object", "{\"hooks\": {},}", false, false, std::nullopt},
    {"a trailing comma in a list", "{\"hooks\": {\"Stop\": [{},]}}", false, false, std::nullopt},
    {"a byte order mark", "\xEF\xBB\xBF{\"hooks\": {}}", false, true, "{}"},
    {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{\"hooks\": {}}", false, false, std::nullopt},
    // JavaScript keeps its blanks when it blanks a comment out; JSON does not count these.
    {"a no-break space in a comment",
     "{\"hooks\": {} // a\xC2\xA0"
     "b\n}",
     false, false, std::nullopt},
    {"a vertical tab in a block comment", "{\"hooks\": {} /* \v */}", false, false, std::nullopt},
    {"a comment inside a word", "{\"hooks\": {\"Stop\": tr/**/ue}}", false, false, std::nullopt},
    {"a list at the top", "[{\"hooks\": {}}]", false, false, std::nullopt},
};

}  // namespace bellwick::test
