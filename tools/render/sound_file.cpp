/*
 * Wraps libsndfile handles in two owning classes whose factories return null on failure, so an
 * existing object starts with an open file. The writer works on a ".part" file: write() fills it,
 * and commit() closes it and renames it over the target. A null file_ in the writer means that
 * commit() has run, which tells the destructor there is nothing left to clean up.
 */
#include "sound_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace render {
namespace {

// libsndfile's message for `file` (or the last open), without its trailing full stop.
std::string message(SNDFILE* file) {
    std::string text = sf_strerror(file);
    // The prefix is 15 characters long: "System error : No such file or directory." becomes "No
    // such file or directory".
    if (text.starts_with("System error : ")) text.erase(0, 15);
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
    // libsndfile expects the format field to be zero when it opens a file for reading, hence the
    // braces.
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

int64_t SoundReader::read(float* interleaved, int64_t frames, std::string* error) {
    sf_count_t got = sf_readf_float(file_, interleaved, frames);
    // A short count alone is just the end of the file; only the error state tells a failed read
    // apart from it.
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
    // Checked before the partial file is created, so a refused format leaves nothing on disk.
    if (!sf_format_check(&info)) {
        *error = "cannot write " + inQuotes(path) + ": libsndfile cannot write this format with " +
                 std::to_string(format.channels) + " channels";
        return nullptr;
    }
    // Being in the same folder as the target keeps the final rename within one file system.
    std::string partPath = path + ".part";
    SNDFILE* file = sf_open(partPath.c_str(), SFM_WRITE, &info);
    if (!file) {
        *error = "cannot write " + inQuotes(path) + ": " + message(nullptr);
        return nullptr;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The peak chunk of float files carries the time of writing: without it
    // the same render gives the same bytes whenever it runs.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return std::unique_ptr<SoundWriter>(new SoundWriter(file, path, std::move(partPath)));
}

SoundWriter::SoundWriter(SNDFILE* file, std::string path, std::string partPath)
    : file_(file), path_(std::move(path)), partPath_(std::move(partPath)) {}

SoundWriter::~SoundWriter() {
    if (!file_) return;
    sf_close(file_);
    std::remove(partPath_.c_str());
}

bool SoundWriter::write(const float* interleaved, int64_t frames, std::string* error) {
    if (sf_writef_float(file_, interleaved, frames) == frames) return true;
    *error = "cannot write " + inQuotes(path_) + ": " + message(file_);
    return false;
}

// Call this at most once, and no write() after it: the handle is gone whether it succeeds or
// fails.
bool SoundWriter::commit(std::string* error) {
    sf_write_sync(file_);
    int closed = sf_close(file_);
    // Cleared before the result is looked at, so that the destructor cannot close the handle a
    // second time on either path.
    file_ = nullptr;
    if (closed != 0) {
        *error = "cannot write " + inQuotes(path_) + ": " + sf_error_number(closed);
    } else if (std::rename(partPath_.c_str(), path_.c_str()) != 0) {
        *error = "cannot write " + inQuotes(path_) + ": " + std::strerror(errno);
    } else {
        return true;
    }
    std::remove(partPath_.c_str());
    return false;
}

}  // namespace render
