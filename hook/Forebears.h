#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bellwick {

// The parent of a process, from /proc/<pid>/stat under `proc`; 0 when it cannot be read.
int parentOf(int pid, const std::string& proc = "/proc");

// The forebears of a process, nearest first, up to (not counting) the first process: at most
// `cap` of them, as far as they can be read.
std::vector<int> forebearsOf(int pid, std::size_t cap, const std::string& proc = "/proc");

}  // namespace bellwick
