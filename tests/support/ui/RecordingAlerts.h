#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "qt/Alerts.h"

namespace bellwick::test {

// Alerts answered by the test: each takes the next scripted button, else the Escape one.
class RecordingAlerts final : public AlertPresenter {
  public:
    std::size_t run(const Alert& alert) override {
        shown.push_back(alert);
        if (answers.empty()) return alert.buttons.size() - 1;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (auto& a : shown) out.push_back(a.id);
        return out;
    }

    std::vector<Alert> shown;
    std::deque<std::size_t> answers;
};

}  // namespace bellwick::test
