/*
 * Measures a sound clip by running ffmpeg with the decoded stream split three ways: to loudness
 * and peak metering, to silence detection, and to a mono resample that returns over a pipe as the
 * speech samples. The two meters write to standard error, which goes to a log in the scratch
 * folder and is searched as text once ffmpeg has exited. A clip shorter than one loudness block
 * gets a second, looped run that overwrites that log, so the first run's text is kept in memory.
 * The ok flag is set last, after both peak and loudness were read; earlier returns fill errors
 * instead.
 */
#include "resources/sounds/ClipReading.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "resources/sounds/SpeechRecogniser.h"

namespace bellwick::test {
namespace {

constexpr double blockSeconds = 0.4;

// A single quote cannot be escaped inside single quotes, so it closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The number after `label` in the last summary ebur128 printed (earlier ones come from the
// graph's trial set-up).
std::optional<double> summaryValue(const std::string& report, const std::string& label) {
    auto summary = report.rfind("Summary:");
    if (summary == std::string::npos) return std::nullopt;
    auto at = report.find(label, summary);
    if (at == std::string::npos) return std::nullopt;
    std::istringstream in(report.substr(at + label.size()));
    std::string value;
    in >> value;
    // strtod would accept this text as an infinity; a finite, very low number takes its place.
    if (value == "-inf") return -1e9;
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // An empty value also leaves end at the terminator, so it needs its own test; trailing text
    // such as in "3dB" is refused.
    if (value.empty() || *end != '\0') return std::nullopt;
    return number;
}

// silencedetect reports a silence that starts at 0 first, if there is one.
double leadingSilenceOf(const std::string& report) {
    auto start = report.find("silence_start: ");
    if (start == std::string::npos) return 0;
    // 15 and 13 are the lengths of the two labels. A first silence that starts later than a
    // microsecond in means the clip opens with sound; one with no end counts as 1e9 seconds.
    if (std::strtod(report.c_str() + start + 15, nullptr) > 1e-6) return 0;
    auto end = report.find("silence_end: ", start);
    return end == std::string::npos ? 1e9 : std::strtod(report.c_str() + end + 13, nullptr);
}

// Runs `command`, returning its standard output; its status goes to `status`.
std::string capture(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 1 << 16> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    // This is a wait status, not the bare exit code, so compare it with zero only.
    status = pclose(pipe);
    return output;
}

}  // namespace

ClipReading readClip(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    ClipReading clip;
    // The folder is part of the name, so that equally named clips in two folders keep separate
    // logs: Meme/x.mp3 gives Meme-x.mp3.log.
    const auto report = scratch / (file.parent_path().filename().string() + "-" +
                                   file.filename().string() + ".log");
    const auto input = shellQuoted(file.string());
    const auto log = shellQuoted(report.string());
    const std::string graph =
        "[0:a]asplit=3[l][s][r];[l]ebur128=peak=true,anullsink;"
        "[s]silencedetect=n=-50dB:d=0.001,anullsink;"
        "[r]aresample=" +
        std::to_string(SpeechRecogniser::sampleRate) +
        ",aformat=sample_fmts=s16:channel_layouts=mono[speech]";
    int status = 0;
    auto pcm =
        capture("ffmpeg -nostdin -hide_banner -nostats -xerror -i " + input + " -filter_complex '" +
                    graph + "' -map '[speech]' -f s16le pipe:1 2>" + log,
                status);
    auto text = readAll(report);
    if (status != 0) {
        clip.errors = "ffmpeg failed: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
        return clip;
    }
    // The division drops an odd last byte, and the copy uses the rounded size. The bytes are taken
    // as they come, which fits s16le on a little-endian host.
    clip.speech.resize(pcm.size() / sizeof(std::int16_t));
    std::copy_n(pcm.data(), clip.speech.size() * sizeof(std::int16_t),
                reinterpret_cast<char*>(clip.speech.data()));
    clip.seconds = static_cast<double>(clip.speech.size()) / SpeechRecogniser::sampleRate;
    clip.leadingSilence = leadingSilenceOf(text);
    auto peak = summaryValue(text, "Peak:");
    auto loudness = summaryValue(text, " I:");

    // At 16 kHz this means fewer than 6400 samples. The input loops endlessly and is cut at 3
    // seconds, so a 0.25 s clip is measured over about twelve plays.
    if (clip.seconds < blockSeconds) {
        capture("ffmpeg -nostdin -hide_banner -nostats -stream_loop -1 -i " + input +
                    " -t 3 -af ebur128 -f null - 2>" + log,
                status);
        loudness = status == 0 ? summaryValue(readAll(report), " I:") : std::nullopt;
    }
    if (!peak || !loudness) {
        clip.errors = "no loudness reading";
        return clip;
    }
    clip.truePeak = *peak;
    clip.loudness = *loudness;
    clip.ok = true;
    return clip;
}

}  // namespace bellwick::test
