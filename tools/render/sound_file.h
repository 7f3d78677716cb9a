// Audio files through libsndfile, read and written in blocks of interleaved
// float frames. A SoundWriter writes through an OutputFile, which puts the
// file in place only on commit(), so a failed render leaves any earlier file
// as it was.
#pragma once

#include "output_file.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

namespace render {

struct SoundFormat {
    int format = 0;  // libsndfile major format | subtype | endianness
    int channels = 0;
    int sampleRate = 0;
};

class SoundReader {
  public:
    // Null, with one line in *error, when the file cannot be opened or read.
    static std::unique_ptr<SoundReader> open(const std::string& path, std::string* error);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    SoundFormat format() const { return format_; }
    int64_t frames() const { return frames_; }
    // Reads up to `frames` frames; fewer only at the end of the file. -1, with
    // one line in *error, when reading fails.
    int64_t read(float* interleaved, int64_t frames, std::string* error);

  private:
    SoundReader(SNDFILE* file, const SF_INFO& info, std::string path);

    SNDFILE* file_;
    SoundFormat format_;
    int64_t frames_;
    std::string path_;
};

class SoundWriter {
  public:
    // Null, with one line in *error, when libsndfile cannot write `format` or
    // the file cannot be created. Samples beyond full scale are clipped.
    static std::unique_ptr<SoundWriter> create(const std::string& path, SoundFormat format,
                                               std::string* error);
    // Without commit(), the partial file is removed.
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    bool write(const float* interleaved, int64_t frames, std::string* error);
    // Finishes the file and puts it in place.
    bool commit(std::string* error);

  private:
    SoundWriter(std::unique_ptr<OutputFile> output, SNDFILE* file, std::string path);

    std::unique_ptr<OutputFile> output_;
    SNDFILE* file_;
    std::string path_;
};

}  // namespace render
