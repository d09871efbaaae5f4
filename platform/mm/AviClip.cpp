/*
 * Decodes an AVI file held in memory with FFmpeg, and writes uncompressed AVI files. Reader joins
 * one demuxer to one decoder, fed by ReadMemory and SeekMemory over the caller's byte vector.
 * Clip::Open keeps a picture Reader in its State, and ReadSound opens a second Reader on the same
 * bytes to decode and convert the sound up front. NextPicture pulls frames from the picture
 * Reader, converts each to 0x00RRGGBB with swscale and works out its due time from the stream's
 * time base. WriteUncompressed builds a RIFF tree with OpenChunk/CloseChunk pairs that fill in
 * sizes afterwards, then writes an idx1 index of the chunks inside movi.
 */
#include "platform/mm/AviClip.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::aviclip {

namespace {

// Size of the buffer that FFmpeg's I/O context fills through ReadMemory. It is allocated with
// av_malloc because the context owns it afterwards, which is why ~Reader frees io->buffer and not
// the first pointer.
constexpr int ReadBufferBytes = 64 * 1024;

// FFmpeg reads the file from memory through this.
struct MemoryFile {
    // Not owned: the vector must outlive the Reader. Clip::State keeps both, with the bytes
    // declared first.
    const std::vector<std::uint8_t>* bytes = nullptr;
    // Read offset. SeekMemory only stores values within 0..size, so the subtraction in ReadMemory
    // cannot wrap.
    std::size_t at = 0;
};

// Read callback: copies up to size bytes from the current offset and advances it. With 10 bytes
// and at 8, a request for 4 returns 2, and the next call returns AVERROR_EOF to signal the end.
int ReadMemory(void* opaque, std::uint8_t* buffer, int size)
{
    auto* file = static_cast<MemoryFile*>(opaque);
    const std::size_t left = file->bytes->size() - file->at;
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
    if (n == 0) return AVERROR_EOF;
    std::memcpy(buffer, file->bytes->data() + file->at, n);
    file->at += n;
    return static_cast<int>(n);
}

// Seek callback. AVSEEK_FORCE is masked off because only the target matters here, and AVSEEK_SIZE
// asks for the length without moving. A target outside 0..size returns -1 and leaves the offset
// unchanged. Seeking exactly to size is allowed, and the next read then reports EOF.
std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(opaque);
    const auto size = static_cast<std::int64_t>(file->bytes->size());
    std::int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = static_cast<std::int64_t>(file->at) + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return -1;
    }
    if (to < 0 || to > size) return -1;
    file->at = static_cast<std::size_t>(to);
    return to;
}

// One demuxer over the file with the decoder of one of its streams.
struct Reader {
    // Its address is the opaque pointer handed to the I/O context, so a Reader must not be copied
    // or moved once Open has run.
    MemoryFile file;
    // Freed by the destructor itself after format is closed, because the AVFMT_FLAG_CUSTOM_IO flag
    // tells avformat_close_input to leave pb alone.
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Index into format->streams of the decoded stream. Next drops packets of every other stream.
    int stream = -1;
    // Set once the decoder has been sent the null draining packet. After that, EAGAIN from the
    // decoder means no more frames.
    bool flushed = false;

    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // Tears down in reverse order of building. Each of these FFmpeg free calls accepts null, so a
    // Reader whose Open stopped part way is destroyed the same way.
    ~Reader()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // Opens the file as AVI and the decoder of its best stream of the type.
    bool Open(const std::vector<std::uint8_t>& bytes, AVMediaType type)
    {
        // Only the address is kept, so bytes must live as long as this Reader.
        file.bytes = &bytes;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(ReadBufferBytes));
        if (buffer == nullptr) return false;
        // Write flag 0 and no write callback make the context read-only. The seek callback lets
        // the AVI demuxer jump within the file.
        io = avio_alloc_context(buffer, ReadBufferBytes, 0, &file, &ReadMemory, nullptr, &SeekMemory);
        // When the context was not made, nothing took the buffer, so it is freed here. After
        // success it belongs to io.
        if (io == nullptr) {
            av_free(buffer);
            return false;
        }
        format = avformat_alloc_context();
        if (format == nullptr) return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Forcing the AVI demuxer skips probing, so any other kind of file fails here. On failure
        // avformat_open_input frees the context and sets format to null.
        const AVInputFormat* avi = av_find_input_format("avi");
        if (avi == nullptr || avformat_open_input(&format, nullptr, avi, nullptr) < 0) return false;
        // Reads ahead to fill in codec parameters, such as picture size or sample rate, that the
        // headers may lack.
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        // Picks the best stream of the requested type together with a decoder for it. A stream
        // with no decoder available means no Reader.
        stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
        if (stream < 0 || decoder == nullptr) return false;
        codec = avcodec_alloc_context3(decoder);
        if (codec == nullptr) return false;
        if (avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return false;
        // One thread: the pictures come in order and the same on every run.
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        // Next may be called only after Open returned true. A false return leaves the Reader fit
        // only for destruction.
        return packet != nullptr && frame != nullptr;
    }

    // The next decoded frame of the stream; false at its end or on an
    // error.
    bool Next()
    {
        // Each pass first tries to take a decoded frame. On EAGAIN it feeds packets until one of
        // this stream is accepted or the file ends, then tries again. At the end of the file the
        // decoder is sent a null packet, and buffered frames keep coming out until receive stops
        // returning 0.
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) return true;
            // Any result other than success or EAGAIN ends the stream, as does EAGAIN once
            // draining has begun. Either case covers the decoder's AVERROR_EOF after the last
            // buffered frame.
            if (received != AVERROR(EAGAIN) || flushed) return false;
            bool sent = false;
            while (!sent) {
                if (av_read_frame(format, packet) < 0) {
                    // The result of the draining send is ignored; the next receive reports how
                    // things stand.
                    avcodec_send_packet(codec, nullptr);
                    flushed = true;
                    sent = true;
                    break;
                }
                // Packets of other streams are dropped here. ReadSound therefore decodes sound
                // with its own Reader over the same bytes.
                if (packet->stream_index == stream) {
                    const int error = avcodec_send_packet(codec, packet);
                    // An error other than EAGAIN ends the stream. The packet is unreferenced first
                    // so its data is not kept.
                    if (error < 0 && error != AVERROR(EAGAIN)) {
                        av_packet_unref(packet);
                        return false;
                    }
                    sent = true;
                }
                // Every packet, taken or skipped, is unreferenced, so av_read_frame gets a blank
                // packet next time.
                av_packet_unref(packet);
            }
        }
    }
};

// Silences FFmpeg's log output for the whole process. The function-local static runs its
// initializer once, even with concurrent callers, so every Clip::Open can call this.
void Quiet()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// Every sample of the file's sound as 16-bit mono or stereo, at most maxMs.
Sound ReadSound(const std::vector<std::uint8_t>& bytes, std::uint32_t maxMs)
{
    Sound sound;
    Reader reader;
    // Any failure to open or set up the sound returns a Sound with channels 0, which means no
    // sound. Clip::Open still succeeds in that case.
    if (!reader.Open(bytes, AVMEDIA_TYPE_AUDIO)) return sound;
    AVCodecContext* codec = reader.codec;
    const int inChannels = codec->ch_layout.nb_channels;
    const int rate = codec->sample_rate;
    // Rejects a stream with no channels or a rate outside 4000..192000 Hz.
    if (inChannels <= 0 || rate < 4000 || rate > 192000) return sound;
    // More than two channels are mixed down to stereo by the resampler; mono stays mono.
    const int channels = inChannels >= 2 ? 2 : 1;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* resampler = nullptr;
    // Input and output rates are equal, so only the layout and sample format change, for example
    // planar float stereo into interleaved signed 16-bit.
    if (swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout, codec->sample_fmt, rate,
                            0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return sound;
    }
    // Budget in int16 values, computed as rate × maxMs / 1000 × channels. For 22050 Hz, 1500 ms
    // and stereo: 22050 × 1500 = 33075000, divided by 1000 is 33075, times 2 is 66150. Because the
    // result is a multiple of channels, the cut at the end keeps frames whole.
    const std::size_t most = static_cast<std::size_t>(rate) * maxMs / 1000u * static_cast<std::size_t>(channels);
    std::vector<std::int16_t> samples;
    // Stops once the budget is reached or the stream ends. The last frame may overshoot and is cut
    // below.
    while (samples.size() < most && reader.Next()) {
        // Upper bound on the output frames for this input, including what the resampler still
        // holds. The vector grows to that bound, then shrinks back to what swr_convert made.
        const int room = swr_get_out_samples(resampler, reader.frame->nb_samples);
        if (room <= 0) continue;
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
        // Interleaved output has a single plane, so &out serves as the one-entry plane array.
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        const int made =
            swr_convert(resampler, &out, room, const_cast<const std::uint8_t**>(reader.frame->extended_data),
                        reader.frame->nb_samples);
        // A negative result adds nothing, and decoding goes on with the next frame.
        samples.resize(at + static_cast<std::size_t>(std::max(made, 0)) * static_cast<std::size_t>(channels));
    }
    swr_free(&resampler);
    if (samples.size() > most) samples.resize(most);
    sound.channels = channels;
    sound.samplesPerSecond = rate;
    sound.samples = std::move(samples);
    return sound;
}

// Overwrites four bytes at at, least significant first as RIFF stores numbers. CloseChunk uses it
// to fill in sizes.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Copies exactly four characters with no terminator, which is why list types carry a trailing
// space, as in "AVI ".
void AppendTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Opens a chunk or a list: its tag and a size filled in by Close.
std::size_t OpenChunk(std::vector<std::uint8_t>& out, const char* tag, const char* listType = nullptr)
{
    AppendTag(out, tag);
    // Returns the offset of the size field, which CloseChunk needs. For a list the type tag
    // follows the size field, so it is counted in the list's size.
    const std::size_t size = out.size();
    Append32(out, 0);
    if (listType != nullptr) AppendTag(out, listType);
    return size;
}

void CloseChunk(std::vector<std::uint8_t>& out, std::size_t size)
{
    // The size counts the bytes after the size field. Example: size field at 12, then a 4-byte
    // type and 8 bytes of data, so out.size() is 28 and 28 - 12 - 4 = 12. The pad byte for an odd
    // end is added afterwards, so this chunk does not count it but an enclosing one does. Inner
    // chunks must therefore be closed before outer ones.
    Put32(out, size, static_cast<std::uint32_t>(out.size() - size - 4));
    if (out.size() % 2 != 0) out.push_back(0);
}

}  // namespace

struct Clip::State {
    // Declared before pictures, so it is destroyed after the Reader that points into it.
    std::vector<std::uint8_t> bytes;
    Reader pictures;
    Sound sound;
    // Holds the stream's time base once Open has copied it in.
    AVRational timeBase{1, 1000};
    // The stream's start in its own ticks, subtracted so that the first picture is due near 0 ms.
    std::int64_t start = 0;
    // Timestamp given to the next picture if it has none: the previous timestamp plus that frame's
    // duration.
    std::int64_t nextDueTicks = 0;
};

std::unique_ptr<Clip> Clip::Open(std::vector<std::uint8_t> bytes, std::uint32_t maxSoundMs)
{
    Quiet();
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    // Opened on state->bytes, not on the parameter. The heap-held State stays at one address, so
    // the Reader's pointer into it stays valid after Open returns.
    if (!state->pictures.Open(state->bytes, AVMEDIA_TYPE_VIDEO)) return nullptr;
    const AVCodecContext* codec = state->pictures.codec;
    // Checks the size from the stream headers. NextPicture checks each decoded frame again.
    if (codec->width <= 0 || codec->height <= 0 || codec->width > MaxSide || codec->height > MaxSide) return nullptr;
    const AVStream* stream = state->pictures.format->streams[state->pictures.stream];
    state->timeBase = stream->time_base;
    state->start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Sound is decoded in full now by a separate Reader, which is destroyed when ReadSound
    // returns.
    state->sound = ReadSound(state->bytes, maxSoundMs);
    // Built with new because the constructor is private, which make_unique cannot reach.
    return std::unique_ptr<Clip>(new Clip(std::move(state)));
}

Clip::Clip(std::unique_ptr<State> s) : state(std::move(s)) {}

Clip::~Clip() = default;

// Size from the decoder context, which decoded frames may differ from; Picture carries each
// frame's own size.
int Clip::Width() const { return state->pictures.codec->width; }

int Clip::Height() const { return state->pictures.codec->height; }

const Sound& Clip::GetSound() const { return state->sound; }

bool Clip::NextPicture(Picture& picture, std::uint32_t& dueMs)
{
    Reader& reader = state->pictures;
    // The Reader cannot be rewound, so once this returns false every later call also returns
    // false.
    if (!reader.Next()) return false;
    AVFrame* frame = reader.frame;
    if (frame->width <= 0 || frame->height <= 0 || frame->width > MaxSide || frame->height > MaxSide) return false;
    // Example: time base 1/15 and start 0, so 30 ticks become 30 × 1000 / 15 = 2000 ms.
    std::int64_t ticks = frame->best_effort_timestamp;
    if (ticks == AV_NOPTS_VALUE) ticks = state->nextDueTicks;
    // At least one tick is added, so a run of pictures without timestamps still moves forward even
    // when pkt_duration is 0.
    state->nextDueTicks = ticks + std::max<std::int64_t>(frame->pkt_duration, 1);
    const std::int64_t ms = av_rescale_q(ticks - state->start, state->timeBase, AVRational{1, 1000});
    // A time before the start gives 0, and very large times stop at INT32_MAX.
    dueMs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, INT32_MAX));

    picture.width = frame->width;
    picture.height = frame->height;
    picture.pixels.assign(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height), 0);
    // The input and output sizes are equal, so only the pixel format changes, and point sampling
    // is enough. A context is made and freed for each picture.
    SwsContext* scaler =
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return false;
    // BGR0 bytes are 0x00RRGGBB pixels on a little-endian machine.
    std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(picture.pixels.data())};
    // Width × 4 bytes per row, so rows follow one another with no padding, matching the pixels
    // vector.
    const int strides[1] = {frame->width * 4};
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    // The scaler may fill the unused byte; the pixels keep it 0.
    for (std::uint32_t& pixel : picture.pixels)
        pixel &= 0x00FFFFFFu;
    // The picture and dueMs are already filled in, but false is returned when the scaler produced
    // fewer rows than the frame has.
    return rows == frame->height;
}

std::vector<std::uint32_t> FitPicture(const Picture& picture, int width, int height)
{
    // Starts all black (zero). It is returned as is when either size is not positive.
    std::vector<std::uint32_t> out(
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), 0);
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return out;
    // The larger picture that fits: whole pixels, the aspect kept as near
    // as they allow.
    int w = width;
    // Fits the width first. A 320×240 picture into 200×200 gives h = 240 × 200 / 320 = 150, so
    // 200×150. A 240×320 picture gives h = 266 > 200, so h = 200 and w = 240 × 200 / 320 = 150.
    // The 64-bit product keeps large sizes from overflowing.
    int h = static_cast<int>(static_cast<std::int64_t>(picture.height) * width / picture.width);
    if (h > height) {
        h = height;
        w = static_cast<int>(static_cast<std::int64_t>(picture.width) * height / picture.height);
    }
    // A very thin picture can round to 0 in one direction, and then the frame stays black.
    if (w <= 0 || h <= 0) return out;
    SwsContext* scaler = sws_getContext(picture.width, picture.height, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_BGR0,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return out;
    // Offsets that centre the picture: 200×150 in 200×200 gives x 0, y 25.
    const int x = (width - w) / 2, y = (height - h) / 2;
    const std::uint8_t* from[1] = {reinterpret_cast<const std::uint8_t*>(picture.pixels.data())};
    const int fromStrides[1] = {picture.width * 4};
    // The output starts at the top-left pixel of the centred rectangle while the stride stays the
    // full frame width. The scaler therefore writes only inside the rectangle, and the border
    // stays black.
    std::uint8_t* to[1] = {reinterpret_cast<std::uint8_t*>(out.data() + static_cast<std::size_t>(y) * width + x)};
    const int toStrides[1] = {width * 4};
    sws_scale(scaler, from, fromStrides, 0, picture.height, to, toStrides);
    sws_freeContext(scaler);
    // The scaler writes the fourth byte too; the pixels keep it 0.
    for (std::uint32_t& pixel : out)
        pixel &= 0x00FFFFFFu;
    return out;
}

std::vector<std::uint8_t> WriteUncompressed(const ClipSpec& spec)
{
    const auto frames = static_cast<std::uint32_t>(spec.pictures.size());
    // Rows of 24-bit pixels are padded to a multiple of 4 bytes, as in a DIB: width 5 gives 15
    // bytes, rounded up to 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(spec.width) * 3u + 3u) & ~3u;
    const std::uint32_t pictureBytes = rowBytes * static_cast<std::uint32_t>(spec.height);
    const bool sound = !spec.sound.empty();
    // At least 1, so the division below cannot be by zero; 10 fps gives 100000 µs per frame.
    const int fps = std::max(spec.framesPerSecond, 1);
    std::vector<std::uint8_t> out;
    const std::size_t riff = OpenChunk(out, "RIFF", "AVI ");
    const std::size_t hdrl = OpenChunk(out, "LIST", "hdrl");
    const std::size_t avih = OpenChunk(out, "avih");
    Append32(out, 1000000u / static_cast<std::uint32_t>(fps));  // microseconds per frame
    // Bytes per second counting pictures only; sound is left out.
    Append32(out, pictureBytes * static_cast<std::uint32_t>(fps));
    Append32(out, 0);
    Append32(out, 0x10);  // has an index
    Append32(out, frames);
    Append32(out, 0);
    // Stream count: one, or two with sound.
    Append32(out, sound ? 2 : 1);
    // Suggested buffer size: one picture.
    Append32(out, pictureBytes);
    Append32(out, static_cast<std::uint32_t>(spec.width));
    Append32(out, static_cast<std::uint32_t>(spec.height));
    for (int i = 0; i < 4; ++i)
        Append32(out, 0);
    CloseChunk(out, avih);

    // Writes a stream header. Video uses scale 1 and rate fps, giving fps frames per second. Sound
    // uses scale 2 over rate × 2, giving rate samples per second, each 2 bytes, so length counts
    // samples.
    const auto streamHeader = [&](const char* type, std::uint32_t scale, std::uint32_t rate, std::uint32_t length,
                                  std::uint32_t bufferBytes, std::uint32_t sampleBytes) {
        const std::size_t strh = OpenChunk(out, "strh");
        AppendTag(out, type);
        Append32(out, 0);  // handler
        Append32(out, 0);  // flags
        Append32(out, 0);  // priority and language
        Append32(out, 0);  // initial frames
        Append32(out, scale);
        Append32(out, rate);
        Append32(out, 0);  // start
        Append32(out, length);
        Append32(out, bufferBytes);
        Append32(out, 0xFFFFFFFFu);  // quality
        Append32(out, sampleBytes);
        Append32(out, 0);
        Append32(out, 0);
        CloseChunk(out, strh);
    };
    const std::size_t video = OpenChunk(out, "LIST", "strl");
    streamHeader("vids", 1, static_cast<std::uint32_t>(fps), frames, pictureBytes, 0);
    const std::size_t bitmap = OpenChunk(out, "strf");
    Append32(out, 40);
    Append32(out, static_cast<std::uint32_t>(spec.width));
    Append32(out, static_cast<std::uint32_t>(spec.height));  // rows from the bottom
    // One plane, 24 bits per pixel.
    Append16(out, 1);
    Append16(out, 24);
    Append32(out, 0);  // no compression
    Append32(out, pictureBytes);
    for (int i = 0; i < 4; ++i)
        Append32(out, 0);
    CloseChunk(out, bitmap);
    CloseChunk(out, video);
    // The sound stream's strl comes after the video's, so its chunks are tagged 01 and the
    // pictures' 00.
    if (sound) {
        const auto rate = static_cast<std::uint32_t>(spec.samplesPerSecond);
        const std::size_t audio = OpenChunk(out, "LIST", "strl");
        // Mono 16-bit means 2-byte blocks, so bytes per second is rate × 2: 22050 Hz gives 44100.
        streamHeader("auds", 2, rate * 2u, static_cast<std::uint32_t>(spec.sound.size()), rate * 2u, 2);
        const std::size_t wave = OpenChunk(out, "strf");
        Append16(out, 1);  // PCM
        Append16(out, 1);
        Append32(out, rate);
        Append32(out, rate * 2u);
        Append16(out, 2);
        Append16(out, 16);
        CloseChunk(out, wave);
        CloseChunk(out, audio);
    }
    CloseChunk(out, hdrl);

    // One idx1 entry: chunk tag, offset and data size.
    struct Entry {
        const char* tag;
        std::uint32_t offset, size;
    };
    std::vector<Entry> index;
    const std::size_t movi = OpenChunk(out, "LIST", "movi");
    // idx1 offsets are counted from the movi type tag, 4 bytes after the size field OpenChunk
    // returned. Likewise chunk - 4 is where each chunk's tag starts.
    const std::size_t moviTag = movi + 4;
    // Samples per picture, rounded up so all the sound fits. 22050 samples over 10 pictures gives
    // 2205 each; 100 over 3 gives 34, 34 and 32.
    const std::size_t perFrame = frames > 0 ? (spec.sound.size() + frames - 1) / frames : 0;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::size_t chunk = OpenChunk(out, "00db");
        index.push_back({"00db", static_cast<std::uint32_t>(chunk - 4 - moviTag), pictureBytes});
        const std::vector<std::uint32_t>& pixels = spec.pictures[f];
        // The header gives a positive height, meaning a bottom-up bitmap, so rows are written last
        // to first from the top-down input.
        for (int row = spec.height - 1; row >= 0; --row) {
            for (int x = 0; x < spec.width; ++x) {
                const std::size_t at =
                    static_cast<std::size_t>(row) * static_cast<std::size_t>(spec.width) + static_cast<std::size_t>(x);
                // Pixels missing from a short picture vector are written black.
                const std::uint32_t p = at < pixels.size() ? pixels[at] : 0;
                // Bytes go out as blue, green, red: the low byte of 0x00RRGGBB is blue.
                out.push_back(static_cast<std::uint8_t>(p));
                out.push_back(static_cast<std::uint8_t>(p >> 8));
                out.push_back(static_cast<std::uint8_t>(p >> 16));
            }
            for (std::uint32_t pad = static_cast<std::uint32_t>(spec.width) * 3u; pad < rowBytes; ++pad)
                out.push_back(0);
        }
        CloseChunk(out, chunk);
        // Rounding up can carry f × perFrame past the end. The clamp gives later pictures an empty
        // range, so they get no sound chunk.
        const std::size_t from = std::min<std::size_t>(f * perFrame, spec.sound.size());
        const std::size_t to = std::min<std::size_t>(from + perFrame, spec.sound.size());
        // A picture with no sound gets no 01wb chunk and no index entry.
        if (sound && to > from) {
            const std::size_t wb = OpenChunk(out, "01wb");
            index.push_back(
                {"01wb", static_cast<std::uint32_t>(wb - 4 - moviTag), static_cast<std::uint32_t>((to - from) * 2)});
            for (std::size_t s = from; s < to; ++s)
                Append16(out, static_cast<std::uint16_t>(spec.sound[s]));
            CloseChunk(out, wb);
        }
    }
    CloseChunk(out, movi);
    const std::size_t idx1 = OpenChunk(out, "idx1");
    for (const Entry& e : index) {
        AppendTag(out, e.tag);
        Append32(out, 0x10);  // a key frame
        Append32(out, e.offset);
        // The size counts only the data, not the header or the pad byte.
        Append32(out, e.size);
    }
    CloseChunk(out, idx1);
    CloseChunk(out, riff);
    return out;
}

}  // namespace platform::aviclip
