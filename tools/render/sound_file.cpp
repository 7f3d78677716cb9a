/*
 * Reads audio files into interleaved floats and writes them back out through libsndfile. A reader
 * keeps its handle from open() until it is destroyed. A writer sits on two layers: libsndfile
 * encodes into the descriptor that an OutputFile owns, and commit() finishes them in that order,
 * the encoder first and the file on disk second. Failures come back as one line that quotes the
 * path, with libsndfile's own wording tidied by message().
 */
#include "sound_file.h"

#include <utility>

namespace render {
namespace {

// libsndfile's message for `file` (or the last open), without its trailing full stop.
std::string message(SNDFILE* file) {
    std::string text = sf_strerror(file);
    // "System error : No such file or directory." comes out as "No such file or directory", ready
    // to follow our own "cannot read ...: ".
    for (const char* prefix : {"System error : ", "Error : "})
        if (text.starts_with(prefix)) text.erase(0, std::char_traits<char>::length(prefix));
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string inQuotes(const std::string& path) {
    return "\"" + path + "\"";
}

}  // namespace

// ---- SoundReader -------------------------------------------------------------

std::unique_ptr<SoundReader> SoundReader::open(const std::string& path, std::string* error) {
    // libsndfile wants the format field zero when it opens a file for reading, and fills in the
    // rest.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *error = "cannot read " + inQuotes(path) + ": " + message(nullptr);
        return nullptr;
    }
    return std::unique_ptr<SoundReader>(new SoundReader(file, info, path));
}

SoundReader::SoundReader(SNDFILE* file, const SF_INFO& info, std::string path)
    : file_(file),
      format_{info.format, info.channels, info.samplerate},
      frames_(info.frames),
      path_(std::move(path)) {}

SoundReader::~SoundReader() {
    sf_close(file_);
}

// Counts are in frames, so the buffer needs room for `frames` times the channel count. With 700
// frames left, calls for 512 return 512, 188 and then 0. A short count can also be an error, which
// only sf_error tells apart.
int64_t SoundReader::read(float* interleaved, int64_t frames, std::string* error) {
    sf_count_t got = sf_readf_float(file_, interleaved, frames);
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        *error = "cannot read " + inQuotes(path_) + ": " + message(file_);
        return -1;
    }
    return got;
}

// ---- SoundWriter -------------------------------------------------------------

std::unique_ptr<SoundWriter> SoundWriter::create(const std::string& path, SoundFormat format,
                                                 std::string* error) {
    SF_INFO info{};
    info.format = format.format;
    info.channels = format.channels;
    info.samplerate = format.sampleRate;
    // Tested before the output is opened, so a refused combination of format and channels creates
    // no temporary file.
    if (!sf_format_check(&info)) {
        *error = "cannot write " + inQuotes(path) + ": libsndfile cannot write this format with " +
                 std::to_string(format.channels) + " channels";
        return nullptr;
    }
    std::unique_ptr<OutputFile> output = OutputFile::open(path, error);
    if (!output) return nullptr;
    // SF_FALSE leaves the descriptor open when libsndfile closes its handle: OutputFile still has
    // to flush it to disk, and closes it itself.
    SNDFILE* file = sf_open_fd(output->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        *error = "cannot write " + inQuotes(path) + ": " + message(nullptr);
        return nullptr;
    }
    // Without clipping, a sample above 1.0 would wrap round to the opposite sign in integer
    // formats.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The peak chunk of float files carries the time of writing: without it
    // the same render gives the same bytes whenever it runs.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return std::unique_ptr<SoundWriter>(new SoundWriter(std::move(output), file, path));
}

SoundWriter::SoundWriter(std::unique_ptr<OutputFile> output, SNDFILE* file, std::string path)
    : output_(std::move(output)), file_(file), path_(std::move(path)) {}

// Closing can still write the header, which works because output_, and with it the descriptor, is
// destroyed only after this body. After commit() file_ is null.
SoundWriter::~SoundWriter() {
    if (file_) sf_close(file_);
}

bool SoundWriter::write(const float* interleaved, int64_t frames, std::string* error) {
    if (sf_writef_float(file_, interleaved, frames) == frames) return true;
    *error = "cannot write " + inQuotes(path_) + ": " + message(file_);
    return false;
}

bool SoundWriter::commit(std::string* error) {
    // The handle is gone whatever sf_close returns, so file_ is cleared first to keep the
    // destructor from closing it again, and the text comes from the returned number.
    const int closed = sf_close(std::exchange(file_, nullptr));
    if (closed != 0) {
        *error = "cannot write " + inQuotes(path_) + ": " + sf_error_number(closed);
        return false;
    }
    return output_->commit(error);
}

}  // namespace render
