/*
 * Adds, removes and finds an agent's own hook entries in a configuration file shared with the
 * user's. install() and uninstall() read the file, compute a new document with a static step that
 * does no file access, and hand it to replace() only if there is something to change. Both run
 * inside file_.retried, so each attempt starts from a fresh read. What was read travels along to
 * the write, which is how a change made meanwhile can be noticed. An empty HookResult means
 * success or nothing to do.
 */
#include "agents/AgentHookFile.h"

#include <algorithm>
#include <vector>

#include "agents/HookGroups.h"
#include "agents/text/AgentFileText.h"

namespace bellwick {

using Status = HookFile::Contents::Status;

namespace {

bool isHooked(const AgentRow& row, const std::string& event) {
    return std::any_of(row.hooks.begin(), row.hooks.end(),
                       [&](const auto& hook) { return hook.event == event; });
}

// Whether the row's event map is the file itself rather than its "hooks".
bool mapIsTheFile(const AgentRow& row) { return row.kind == AgentFileKind::hookMapFile; }

// The event map of a root, none when it has none to edit.
template <typename Document>
Document* eventMap(const AgentRow& row, Document& root) {
    // Returns a pointer into root, so edits through it change root itself; it is valid only as
    // long as root is.
    if (mapIsTheFile(row)) return &root;
    auto found = root.find("hooks");
    return found != root.end() && found->is_object() ? &*found : nullptr;
}

// A copy of the event's list, unaffected by later edits of the map. A value that is not a list
// counts as no list.
std::optional<HookDocument> listOf(const HookDocument& hooks, const std::string& event) {
    auto it = hooks.find(event);
    if (it == hooks.end() || !it->is_array()) return std::nullopt;
    return *it;
}

// "a list", as a message names the type of a value.
std::string typeName(const HookDocument& value) {
    switch (value.type()) {
        case HookDocument::value_t::object:
            return "an object";
        case HookDocument::value_t::array:
            return "a list";
        case HookDocument::value_t::string:
            return "text";
        case HookDocument::value_t::boolean:
            return "true or false";
        case HookDocument::value_t::null:
            return "null";
        default:
            return "a number";  // the numbers kept as they were spelt too
    }
}

// Dumping as JSON adds the quotes and escapes; the replace handler keeps a key with broken UTF-8
// from throwing while a message is being built.
std::string quoted(std::string_view key) {
    return HookDocument(std::string(key))
        .dump(-1, ' ', false, HookDocument::error_handler_t::replace);
}

}  // namespace

// The row is kept by reference, so it must outlive this object.
AgentHookFile::AgentHookFile(const AgentRow& row, HookFile file, std::string shownName,
                             HookDocument inherited, CommentLossQuestion mayDropComments)
    : row_(row),
      file_(std::move(file)),
      shownName_(shownName.empty() ? std::string(row.file) : std::move(shownName)),
      inherited_(std::move(inherited)),
      mayDropComments_(std::move(mayDropComments)) {}

std::string AgentHookFile::command(const AgentRow& row, const std::filesystem::path& tool,
                                   std::string_view word) {
    return hookgroups::command(tool, row.name, word);
}

HookDocument AgentHookFile::group(const AgentRow& row, const AgentHook& hook,
                                  const std::filesystem::path& tool) {
    const auto text = command(row, tool, hook.word);
    // A hook without matcher, name or timeout takes the common group form; otherwise the group is
    // built here, with unset fields left out rather than written empty or as 0.
    if (hook.matcher.empty() && hook.name.empty() && hook.timeout == 0)
        return hookgroups::ownGroup(text);
    HookDocument entry = HookDocument::object();
    if (!hook.name.empty()) entry["name"] = hook.name;
    entry["type"] = "command";
    entry["command"] = text;
    if (hook.timeout != 0) entry["timeout"] = hook.timeout;
    HookDocument group = HookDocument::object();
    if (!hook.matcher.empty()) group["matcher"] = hook.matcher;
    group["hooks"] = HookDocument::array({std::move(entry)});
    return group;
}

std::string AgentHookFile::snippet(const AgentRow& row, const std::filesystem::path& tool) {
    // Shown, not written: keys sorted, as the window has always shown it.
    nlohmann::json hooks = nlohmann::json::object();
    for (const auto& hook : row.hooks)
        hooks[std::string(hook.event)] =
            nlohmann::json::array({nlohmann::json(group(row, hook, tool))});
    // dump() throws on text that is not UTF-8, which a tool path may contain; the snippet is then
    // empty.
    try {
        if (mapIsTheFile(row)) return hooks.dump(2);
        return nlohmann::json{{"hooks", std::move(hooks)}}.dump(2);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::optional<UnexpectedAgentFileShape> AgentHookFile::unexpectedShape(const AgentRow& row,
                                                                       const HookDocument& root) {
    // Messages name the place as a path: a wrong value under event X reads "hooks" → "X", or just
    // "X" where the map is the file itself.
    const std::string prefix = mapIsTheFile(row) ? "" : quoted("hooks") + " \u2192 ";
    if (!mapIsTheFile(row)) {
        auto hooks = root.find("hooks");
        if (hooks == root.end()) return std::nullopt;
        if (!hooks->is_object())
            return UnexpectedAgentFileShape{{}, quoted("hooks"), typeName(*hooks), "an object"};
    }
    // at() cannot throw here, as a root without "hooks" has already returned.
    const HookDocument& hooks = mapIsTheFile(row) ? root : root.at("hooks");
    for (const auto& hook : row.hooks) {
        auto value = hooks.find(std::string(hook.event));
        if (value != hooks.end() && !value->is_array())
            return UnexpectedAgentFileShape{
                {}, prefix + quoted(hook.event), typeName(*value), "a list"};
    }
    return std::nullopt;
}

HookDocument AgentHookFile::installedDocument(const AgentRow& row, HookDocument root,
                                              const std::filesystem::path& tool,
                                              const HookDocument& inherited) {
    // From here on "hooks" is absent or an object, and each hooked event is absent or a list, so
    // nothing of the user's is overwritten for having the wrong type.
    if (unexpectedShape(row, root)) return root;
    const HookDocument* found = eventMap(row, root);
    HookDocument hooks = found ? *found : HookDocument::object();
    if (row.ownsEveryEvent) {
        // Only events that hold own entries are rewritten; the others stay exactly as they were.
        std::vector<std::string> strays;
        // Names are collected first because dropOwnEntries edits the map, which must not happen
        // while it is being iterated.
        for (const auto& [event, value] : hooks.items())
            if (!isHooked(row, event) && hookgroups::holdsOwnEntry(value)) strays.push_back(event);
        for (const auto& event : strays) hookgroups::dropOwnEntries(hooks, event);
    }
    for (const auto& hook : row.hooks) {
        const std::string event(hook.event);
        auto existing = listOf(hooks, event);
        // An empty list in this file still counts as a list and keeps the inherited one out. With
        // no list here and [A] inherited, the merge starts from [A] and adds the own group.
        if (!existing) existing = listOf(inherited, event);
        hooks[event] = hookgroups::mergedHookGroups(existing, group(row, hook, tool));
    }
    if (mapIsTheFile(row)) return hooks;
    root["hooks"] = std::move(hooks);
    return root;
}

std::optional<HookDocument> AgentHookFile::uninstalledDocument(const AgentRow& row,
                                                               HookDocument root,
                                                               const HookDocument& inherited) {
    HookDocument* hooks = eventMap(row, root);
    // None tells uninstall() that there is nothing to edit, so it writes nothing.
    if (root.empty() || !hooks) return std::nullopt;
    std::vector<std::string> events;
    if (row.ownsEveryEvent) {
        // Every event is visited, so own entries left under events the row no longer hooks go too.
        for (const auto& [event, value] : hooks->items()) events.push_back(event);
    } else {
        for (const auto& hook : row.hooks) events.emplace_back(hook.event);
    }
    for (const auto& event : events) {
        // Taken before the drop, to tell a list this removal changed from one that was already so.
        const auto before = listOf(*hooks, event);
        hookgroups::dropOwnEntries(*hooks, event);
        // A list back to the inherited one only repeats it: it goes, and the user's edits of
        // the other file count again.
        const auto base = listOf(inherited, event);
        const auto after = listOf(*hooks, event);
        // With [A] inherited, [A, own] shrinks to [A] and the event is erased. A list that was [A]
        // all along did not change, so it stays as the user wrote it.
        if (before && base && after && !hookgroups::sameDocument(*before, *after) &&
            hookgroups::sameDocument(*after, *base))
            hooks->erase(event);
    }
    // Runs after the loop, since only then is it known whether any event is left.
    if (!mapIsTheFile(row) && hooks->empty()) root.erase("hooks");
    return root;
}

bool AgentHookFile::hasOwnGroups(const AgentRow& row, const HookDocument& root) {
    const HookDocument* hooks = eventMap(row, root);
    if (!hooks) return false;
    // Looks at the hooked events only, even for a row that owns every event: an own entry under
    // another event does not count as present.
    for (const auto& hook : row.hooks)
        if (auto it = hooks->find(std::string(hook.event));
            it != hooks->end() && hookgroups::holdsOwnEntry(*it))
            return true;
    return false;
}

HookResult AgentHookFile::install(const std::filesystem::path& tool) const {
    // Asked once, however often the file changes meanwhile.
    std::optional<bool> dropComments;
    return file_.retried([&]() -> HookResult {
        auto contents = file_.read();
        switch (contents.status) {
            case Status::unreadable:
                // Never replace what we could not read: the user's hooks would be lost.
                return PlatformError{contents.error, file_.path()};
            case Status::invalid:
                return InvalidAgentFile{shownName_};
            // A missing or empty file is a normal start for installing, so it goes through the
            // same steps as an object.
            case Status::missing:
            case Status::empty:
            case Status::object:
                if (auto shape = unexpectedShape(row_, contents.root)) {
                    // The static check does not know the name shown to the user, so it is filled
                    // in here.
                    shape->file = shownName_;
                    return *shape;
                }
                break;
        }
        auto document = installedDocument(row_, contents.root, tool, inherited_);
        // An unchanged file is left alone, and so is its backup: that keeps the user's original.
        if (contents.status == Status::object && hookgroups::sameDocument(document, contents.root))
            return std::nullopt;
        return replace(contents, document, true, dropComments);
    });
}

HookResult AgentHookFile::uninstall() const {
    // Declared outside the lambda so that the user's answer outlasts a retry.
    std::optional<bool> dropComments;
    return file_.retried([&]() -> HookResult {
        auto contents = file_.read();
        switch (contents.status) {
            case Status::missing:
                return std::nullopt;
            case Status::unreadable:
                return PlatformError{contents.error, file_.path()};
            // An empty file is an error here, though install() accepts one and presence() reports
            // no hooks for it.
            case Status::empty:
            case Status::invalid:
                return InvalidAgentFile{shownName_};
            case Status::object:
                break;
        }
        auto document = uninstalledDocument(row_, contents.root, inherited_);
        // An unchanged document is not written, so removing hooks that are not there leaves the
        // file's formatting as it was.
        if (!document || hookgroups::sameDocument(*document, contents.root)) return std::nullopt;
        return replace(contents, *document, false, dropComments);
    });
}

HookResult AgentHookFile::replace(const HookFile::Contents& contents, const HookDocument& document,
                                  bool backUp, std::optional<bool>& dropComments) const {
    // Only a file that held an object has text worth editing in place; plain JSON, missing and
    // empty files go straight to the full write at the end.
    if (contents.status == Status::object && file_.syntax() != AgentFileSyntax::json) {
        // Where the agent allows comments, the change is made in the file's own text.
        if (auto text =
                agentfile::edited(contents.bytes, file_.syntax(), contents.root, document)) {
            // A failed backup does not stop this write, because the edit keeps the file's own
            // text, comments included.
            if (backUp) (void)file_.backUp(contents);
            return file_.writeText(*text, contents);
        }
        // Reached when the text could not be edited in place. Without comments there is nothing to
        // ask about, and the full write below does.
        if (!agentfile::comments(contents.bytes, file_.syntax()).empty()) {
            const CommentLoss loss{std::string(row_.name), std::string(row_.displayName),
                                   shownName_, shownName_ + ".bellwick.bak"};
            // The flag tells the two refusals apart: false when there was nobody to ask, true when
            // the user was asked and declined.
            if (!mayDropComments_) return CommentedAgentFile{shownName_, false};
            // The answer goes into the caller's variable, so the next attempt finds it set and
            // does not ask again.
            if (!dropComments) dropComments = mayDropComments_(loss);
            if (!*dropComments) return CommentedAgentFile{shownName_, true};
            // The comments live on in the backup only: without it, nothing is written.
            if (auto error = file_.backUp(contents))
                return PlatformError{error, file_.backupPath()};
            return file_.write(document, contents);
        }
    }
    // The backup has to come before the write, while the old contents are still in place; a
    // missing file has nothing to back up.
    if (backUp && contents.status != Status::missing) (void)file_.backUp(contents);
    return file_.write(document, contents);
}

HookPresence AgentHookFile::presence() const {
    auto contents = file_.read();
    switch (contents.status) {
        case Status::missing:
        case Status::empty:
            return {};
        case Status::unreadable:
            // The false beside an error means unknown, not absent, so callers must look at the
            // error first.
            return {false, PlatformError{contents.error, file_.path()}};
        case Status::invalid:
            return {false, InvalidAgentFile{shownName_}};
        case Status::object:
            break;
    }
    return {hasOwnGroups(row_, contents.root), std::nullopt};
}

}  // namespace bellwick
