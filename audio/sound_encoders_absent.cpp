// The browser build's stand-ins for the encoders libsndfile would call when
// writing a file, which the toolkit never does: each fails at once. Defined
// here, before the static libraries are searched, they keep the linker from
// pulling in LAME, libvorbisenc's codebooks and libFLAC's encoder; and so do
// the readers of the formats the toolkit never reads (sound_format.h takes
// WAV, Ogg Vorbis, FLAC and MP3 alone), Opus with them, so that a page that
// decodes sound files carries only those four decoders. The signatures are
// those of libsndfile 1.2's own files (mpeg.h, common.h) and of the
// libraries' headers, to the type, as wasm requires.
#include <cstdint>

namespace {
constexpr int kFailed = 1;  // libsndfile's SFE_SYSTEM: any error will do
}  // namespace

extern "C" {

// libsndfile's MP3 writer (mpeg_l3_encode.c, over LAME).
int mpeg_l3_encoder_init(void*, int) { return kFailed; }
int mpeg_l3_encoder_write_id3tag(void*) { return kFailed; }
int mpeg_l3_encoder_set_quality(void*, double) { return kFailed; }
int mpeg_l3_encoder_set_bitrate_mode(void*, int) { return kFailed; }
int mpeg_l3_encoder_get_bitrate_mode(void*) { return 0; }

// libsndfile's readers and writers of the formats the toolkit does not
// read (each its own file of libsndfile's), Ogg Opus's over Opus among them.
int aiff_open(void*) { return kFailed; }
int au_open(void*) { return kFailed; }
int avr_open(void*) { return kFailed; }
int caf_open(void*) { return kFailed; }
int dwd_open(void*) { return kFailed; }
int htk_open(void*) { return kFailed; }
int ircam_open(void*) { return kFailed; }
int mat4_open(void*) { return kFailed; }
int mat5_open(void*) { return kFailed; }
int mpc2k_open(void*) { return kFailed; }
int nist_open(void*) { return kFailed; }
int paf_open(void*) { return kFailed; }
int pvf_open(void*) { return kFailed; }
int raw_open(void*) { return kFailed; }
int rf64_open(void*) { return kFailed; }
int rx2_open(void*) { return kFailed; }
int sd2_open(void*) { return kFailed; }
int sds_open(void*) { return kFailed; }
int svx_open(void*) { return kFailed; }
int txw_open(void*) { return kFailed; }
int voc_open(void*) { return kFailed; }
int w64_open(void*) { return kFailed; }
int wve_open(void*) { return kFailed; }
int xi_open(void*) { return kFailed; }
int ogg_opus_open(void*) { return kFailed; }
int ogg_speex_open(void*) { return kFailed; }
int ogg_pcm_open(void*) { return kFailed; }

// libvorbisenc's one entry libsndfile calls (its Ogg Vorbis writer).
int vorbis_encode_init_vbr(void*, long, long, float) { return -1; }

// libFLAC's encoder, as libsndfile's FLAC writer calls it (libFLAC's names).
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
void* FLAC__stream_encoder_new() { return nullptr; }
void FLAC__stream_encoder_delete(void*) {}
int FLAC__stream_encoder_set_channels(void*, std::uint32_t) { return 0; }
int FLAC__stream_encoder_set_bits_per_sample(void*, std::uint32_t) { return 0; }
int FLAC__stream_encoder_set_sample_rate(void*, std::uint32_t) { return 0; }
int FLAC__stream_encoder_set_compression_level(void*, std::uint32_t) { return 0; }
int FLAC__stream_encoder_set_metadata(void*, void**, std::uint32_t) { return 0; }
int FLAC__stream_encoder_init_stream(void*, void*, void*, void*, void*, void*) { return 1; }
int FLAC__stream_encoder_process_interleaved(void*, const std::int32_t*, std::uint32_t)
{
    return 0;
}
int FLAC__stream_encoder_finish(void*) { return 0; }
// NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays): libFLAC's own type
extern const char* const FLAC__StreamEncoderInitStatusString[] = {"no FLAC encoder in this build"};
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

}  // extern "C"
