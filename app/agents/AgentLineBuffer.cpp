#include "agents/AgentLineBuffer.h"

#include "agents/AgentLine.h"

namespace bellwick {

std::size_t AgentLineBuffer::append(std::string_view bytes, const LineHandler& onLine) {
    std::size_t overLong = 0;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        if (discarding_) {
            if (newline == std::string_view::npos) return overLong;
            discarding_ = false;
            bytes.remove_prefix(newline + 1);
            continue;
        }
        if (newline == std::string_view::npos) {
            // Even a newline as the next byte would not make it fit.
            if (pending_.size() + bytes.size() + 1 > AgentLine::maxBytes) {
                ++overLong;
                pending_.clear();
                discarding_ = true;
                return overLong;
            }
            pending_.append(bytes);
            return overLong;
        }
        const std::string_view rest = bytes.substr(0, newline);
        bytes.remove_prefix(newline + 1);
        if (pending_.size() + rest.size() + 1 > AgentLine::maxBytes) {
            ++overLong;
            pending_.clear();
            continue;
        }
        if (pending_.empty()) {
            onLine(rest);
            continue;
        }
        pending_.append(rest);
        // The handler may not keep the view; the buffer is reused for the next line.
        onLine(pending_);
        pending_.clear();
    }
    return overLong;
}

}  // namespace bellwick
