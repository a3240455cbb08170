#include "resources/sounds/SpeechRecogniser.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>

namespace bellwick::test {

SpeechRecogniser::SpeechRecogniser(const std::filesystem::path& model) {
    // The library reports every setting at start; the check prints what matters itself.
    err_set_logfp(nullptr);
    const auto hmm = (model / "en-us").string();
    const auto lm = (model / "en-us.lm.bin").string();
    const auto dict = (model / "cmudict-en-us.dict").string();
    // Each clip is heard on its own: by default the noise floor and the cepstral mean carry over
    // from one utterance to the next, and a line's words would depend on the lines before it.
    config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                          dict.c_str(), "-samprate", "16000", "-cmn", "batch", "-remove_noise",
                          "no", "-remove_silence", "no", nullptr);
    if (config_) decoder_ = ps_init(config_);
}

SpeechRecogniser::~SpeechRecogniser() {
    if (decoder_) ps_free(decoder_);
    if (config_) cmd_ln_free_r(config_);
}

std::string SpeechRecogniser::recognise(const std::vector<std::int16_t>& samples) {
    if (!decoder_ || ps_start_utt(decoder_) < 0) return {};
    ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, TRUE);
    ps_end_utt(decoder_);
    const char* hyp = ps_get_hyp(decoder_, nullptr);
    return hyp ? hyp : "";
}

bool SpeechRecogniser::restrictTo(const std::string& grammar) {
    return decoder_ && ps_set_jsgf_string(decoder_, "restricted", grammar.c_str()) == 0 &&
           ps_set_search(decoder_, "restricted") == 0;
}

bool SpeechRecogniser::knows(const std::string& word) {
    if (!decoder_) return false;
    char* phones = ps_lookup_word(decoder_, word.c_str());
    if (!phones) return false;
    ckd_free(phones);
    return true;
}

}  // namespace bellwick::test
