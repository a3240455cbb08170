#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace bellwick::test {

// An offline recogniser of US English with its standard vocabulary and language model. One per
// thread: a decoder is not shared.
class SpeechRecogniser {
  public:
    static constexpr int sampleRate = 16000;

    // `model` holds the acoustic model "en-us", "en-us.lm.bin" and "cmudict-en-us.dict".
    explicit SpeechRecogniser(const std::filesystem::path& model);
    ~SpeechRecogniser();
    SpeechRecogniser(const SpeechRecogniser&) = delete;
    SpeechRecogniser& operator=(const SpeechRecogniser&) = delete;

    bool ok() const { return decoder_ != nullptr; }
    // The words heard in 16 kHz mono speech, taken as one utterance.
    std::string recognise(const std::vector<std::int16_t>& samples);
    // From now on hears only what the JSGF grammar allows: the best of its phrases, or nothing.
    bool restrictTo(const std::string& grammar);
    bool knows(const std::string& word);

  private:
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* decoder_ = nullptr;
};

}  // namespace bellwick::test
