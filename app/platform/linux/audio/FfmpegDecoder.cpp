/*
 * Turns an audio file into interleaved 16-bit stereo samples held in memory. The file's first
 * bytes choose the demuxer, packets of the best audio stream go through its decoder, and the
 * frames that come out go through the resampler onto the end of the clip. Reading stops at the
 * frame cap or when no more packets come; only in the second case are the decoder and then the
 * resampler flushed, in that order, because the decoder's last frames still have to pass through
 * the resampler.
 */
#include "platform/linux/audio/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/linux/audio/AudioContainer.h"

namespace bellwick {
namespace {

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Borrows the codec, the resampler and the clip, which must outlive it; only the reused frame is
// its own.
class Decoding {
  public:
    Decoding(AVCodecContext* codec, SwrContext* swr, AudioClip& clip, std::size_t maxFrames)
        : codec_(codec), swr_(swr), clip_(clip), maxFrames_(maxFrames) {}

    bool full() const { return clip_.frames() >= maxFrames_; }

    // Sends one packet (null flushes) and converts every frame it yields.
    void feed(const AVPacket* packet) {
        // A damaged packet is skipped; the rest of the file may still decode.
        if (avcodec_send_packet(codec_, packet) < 0 && packet) return;
        // One packet may yield no frame or several, so frames are taken until the decoder has none
        // left; that also makes room in it for the next packet.
        while (!full() && avcodec_receive_frame(codec_, frame_.get()) == 0) {
            convert(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_.get());
        }
    }

    // Null input makes the resampler hand over the samples it still holds back.
    void flushResampler() { convert(nullptr, 0); }

  private:
    // Grows the clip by the resampler's upper estimate, converts straight into the new space, then
    // trims to what was made. If room for 1,100 frames yields 1,024, the clip ends up 1,024 frames
    // longer; an error is negative, counts as zero and leaves the old length.
    void convert(const std::uint8_t** input, int inputFrames) {
        int room = swr_get_out_samples(swr_, inputFrames);
        if (room <= 0) return;
        auto start = clip_.samples.size();
        clip_.samples.resize(start + static_cast<std::size_t>(room) * AudioClip::channels);
        // Taken after the resize, which may have moved the samples.
        auto* out = reinterpret_cast<std::uint8_t*>(clip_.samples.data() + start);
        int made = swr_convert(swr_, &out, room, input, inputFrames);
        clip_.samples.resize(start +
                             static_cast<std::size_t>(std::max(made, 0)) * AudioClip::channels);
        // The frame that reaches the cap may run past it.
        if (full()) clip_.samples.resize(maxFrames_ * AudioClip::channels);
    }

    AVCodecContext* codec_;
    SwrContext* swr_;
    AudioClip& clip_;
    std::size_t maxFrames_;
    std::unique_ptr<AVFrame, FrameFreer> frame_{av_frame_alloc()};
};

// Opens the file with the demuxer its first bytes name. Nothing is probed, and neither the
// demuxer nor anything it opens may reach past the three demuxers or the file protocol: a
// file dressed up as mp3 that is really a playlist or a concat list of other files fails.
std::unique_ptr<AVFormatContext, FormatCloser> openContainer(const std::filesystem::path& file) {
    std::array<unsigned char, containerSignatureBytes> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const char* demuxer = audioContainerDemuxer(head.data(), static_cast<std::size_t>(in.gcount()));
    if (!demuxer) return nullptr;
    const AVInputFormat* format = av_find_input_format(demuxer);
    if (!format) return nullptr;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "wav,mp3,mov", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    // "file:" so that no part of the path is read as another protocol's name.
    const std::string url = "file:" + file.string();
    const int opened = avformat_open_input(&raw, url.c_str(), format, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether the open
    // worked or not.
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    return std::unique_ptr<AVFormatContext, FormatCloser>(raw);
}

}  // namespace

std::shared_ptr<const AudioClip> decodeAudioFile(const std::filesystem::path& file,
                                                 std::size_t maxFrames) {
    // The log level holds for the whole process, so setting it once is enough.
    static std::once_flag quiet;
    // Damaged files are expected here; FFmpeg's own complaints would only fill stderr.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    auto format = openContainer(file);
    if (!format || avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;

    const AVCodec* decoder = nullptr;
    int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec ||
        avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) return nullptr;

    // Some streams give a channel count but not which speaker each channel is. The default layout
    // for that count stands in, so two channels are taken as stereo.
    AVChannelLayout inLayout{};
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, codec->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&inLayout, &codec->ch_layout) < 0)
        return nullptr;
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* rawSwr = nullptr;
    int made = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_S16, AudioClip::rate,
                                   &inLayout, codec->sample_fmt, codec->sample_rate, 0, nullptr);
    // The resampler has its own copy by now.
    av_channel_layout_uninit(&inLayout);
    std::unique_ptr<SwrContext, SwrFreer> swr(rawSwr);
    if (made < 0 || swr_init(swr.get()) < 0) return nullptr;

    auto clip = std::make_shared<AudioClip>();
    Decoding decoding(codec.get(), swr.get(), *clip, maxFrames);
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (!decoding.full() && av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of other streams are passed over, but they too are released below before the
        // packet is used again.
        if (packet->stream_index == stream) decoding.feed(packet.get());
        av_packet_unref(packet.get());
    }
    // Once the clip is full, anything flushed would only be cut off again.
    if (!decoding.full()) {
        decoding.feed(nullptr);
        decoding.flushResampler();
    }
    if (clip->frames() == 0) return nullptr;
    // Growing by estimates leaves spare capacity behind.
    clip->samples.shrink_to_fit();
    return clip;
}

}  // namespace bellwick
