/*
 * Turns 16-bit PCM WAV bytes into mono float clips and back, and reads and writes clip fields by
 * name. Loading goes from LoadWavFile through DecodeWav to MakeClip, which checks the name and
 * rate before a shared, read-only clip exists. Failures come back as a null pointer or false with
 * a message in the caller's string. The field codec makes no clips itself: it finds them in the
 * AudioLibrary of the engine being loaded into.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/AudioLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

// A rate of 0 or below becomes 1 because Length() divides by it.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate > 0 ? sampleRate : 1) {}

AudioClipPtr MakeClip(std::string name, std::vector<float> samples, int sampleRate, std::string* error) {
  std::string problem;
  if (name.empty())
    problem = "an audio clip needs a name";
  else if (sampleRate < 1 || sampleRate > 384000)
    problem =
        "audio clip \"" + name + "\": sample rate " + std::to_string(sampleRate) + " is outside 1..384000";
  if (!problem.empty()) {
    if (error != nullptr) *error = problem;
    return nullptr;
  }
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

namespace {

std::uint32_t ReadU32(std::string_view b, size_t at) {
  // The step through unsigned char matters where char is signed: byte 0xAC would otherwise widen
  // to 0xFFFFFFAC and spoil the bits above it. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
  auto u = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

std::uint16_t ReadU16(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at + i])); };
  return static_cast<std::uint16_t>(u(0) | (u(1) << 8));
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

AudioClipPtr DecodeWav(std::string_view bytes, std::string name, const std::string& label,
                       std::string& error) {
  auto fail = [&](const std::string& what) {
    error = label + ": " + what;
    return AudioClipPtr();
  };
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return fail("not a WAV file (no RIFF/WAVE header)");

  bool haveFormat = false;
  std::uint16_t channels = 0, bits = 0;
  std::uint32_t rate = 0;
  size_t at = 12;
  // Walks the chunks after the 12-byte header; ids other than fmt and data are skipped, and the
  // first data chunk ends the walk.
  while (at + 8 <= bytes.size()) {
    std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = ReadU32(bytes, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the buffer, so this subtraction cannot wrap, and later
    // reads inside the chunk need no bounds checks of their own.
    if (size > bytes.size() - body)
      return fail("the \"" + std::string(id) + "\" chunk claims " + std::to_string(size) +
                  " bytes but only " + std::to_string(bytes.size() - body) + " follow (truncated file?)");
    if (id == "fmt ") {
      if (size < 16) return fail("the fmt chunk is too short");
      std::uint16_t format = ReadU16(bytes, body);
      channels = ReadU16(bytes, body + 2);
      rate = ReadU32(bytes, body + 4);
      bits = ReadU16(bytes, body + 14);
      // The sub-format's first two bytes hold the plain format code. A shorter chunk keeps 0xFFFE
      // and is refused just below.
      if (format == 0xFFFE && size >= 40) format = ReadU16(bytes, body + 24);  // extensible: the sub-format
      if (format != 1)
        return fail("sample format " + std::to_string(format) + " is not supported (only 16-bit PCM)");
      if (bits != 16) return fail(std::to_string(bits) + "-bit samples are not supported (only 16-bit PCM)");
      if (channels == 0) return fail("the fmt chunk gives 0 channels");
      // Checked while still unsigned, so the later cast to int cannot turn a huge rate negative.
      if (rate == 0 || rate > 384000)
        return fail("sample rate " + std::to_string(rate) + " is outside 1..384000");
      haveFormat = true;
    } else if (id == "data") {
      // The frame size depends on the channel count, so the format has to be known first.
      if (!haveFormat) return fail("the data chunk comes before the fmt chunk");
      const size_t frameBytes = 2u * channels;
      // Rounds down, dropping an incomplete last frame: 10 bytes of stereo are 2 frames of 4
      // bytes, with 2 left over. An empty chunk gives a clip without samples.
      const size_t frames = size / frameBytes;
      std::vector<float> samples(frames);
      for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c)
          sum +=
              static_cast<float>(static_cast<std::int16_t>(ReadU16(bytes, body + f * frameBytes + 2 * c))) /
              32768.0f;
        // Averaging keeps the mix within [-1, 1]: stereo samples 16384 and 0 become 0.5 and 0, so
        // the frame is 0.25.
        samples[f] = sum / static_cast<float>(channels);
      }
      std::string err;
      AudioClipPtr clip = MakeClip(std::move(name), std::move(samples), static_cast<int>(rate), &err);
      // MakeClip does not know the label, so its message goes through fail to gain it; an empty
      // name is caught here.
      if (!clip) return fail(err);
      return clip;
    }
    // A 5-byte chunk with its body at 20 puts the next header at 26. If the last pad byte is
    // absent, the loop condition still ends the walk.
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  return fail(haveFormat ? "no data chunk" : "no fmt chunk");
}

AudioClipPtr LoadWavFile(const std::string& path, std::string name, std::string& error) {
  std::string bytes;
  if (!ReadTextFile(path, bytes, error)) {
    error = path + ": cannot open the file";
    return nullptr;
  }
  return DecodeWav(bytes, std::move(name), path, error);
}

std::string EncodeWav(const AudioClip& clip) {
  const auto dataBytes = static_cast<std::uint32_t>(clip.SampleCount() * 2);
  const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 100 samples make 200 data bytes, a size of 236
  // and a file of 244 bytes.
  PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, rate);
  PutU32(out, rate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out += "data";
  PutU32(out, dataBytes);
  for (float s : clip.Samples()) {
    // NaN and infinities become silence before the clamp, which would let NaN through to lround.
    // Full scale then maps to 32767 or -32767, both within 16 bits.
    float c = std::clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

Value FieldCodec<AudioClipPtr>::Read(const AudioClipPtr& clip) {
  return clip ? Value(clip->Name()) : Value();
}

// An empty clip is stored as null and read back as one. On failure `out` keeps the clip it had.
bool FieldCodec<AudioClipPtr>::Write(AudioClipPtr& out, const Value& v, FieldContext& ctx, std::string& err) {
  if (v.IsNull()) {
    out.reset();
    return true;
  }
  if (!v.IsString()) {
    err = std::string("expects the name of an audio clip, not ") + v.KindName();
    return false;
  }
  Engine* engine = ctx.TargetEngine();
  AudioLibrary* library = engine != nullptr ? engine->Service<AudioLibrary>() : nullptr;
  if (library == nullptr) {
    err = "cannot look up audio clip \"" + v.AsString() + "\": no audio library is installed";
    return false;
  }
  AudioClipPtr clip = library->Find(v.AsString());
  if (!clip) {
    err = "unknown audio clip \"" + v.AsString() + "\"";
    return false;
  }
  out = std::move(clip);
  return true;
}

}  // namespace engine
