#pragma once
// One way to write the program's output files (the screenshot and the
// recording): the data goes to a new file beside the target, which
// replaces the target whole only once all of it is on disk. A failure leaves
// the target as it was, and nothing the program did not create is removed.
#include <cstdio>
#include <memory>
#include <string>

namespace vgademo {

class OutputFile {
 public:
  // A file to write `path` through; nullptr with the reason in `error` when
  // the path names something other than a regular file or a new name (a
  // directory, a device, a FIFO, a socket, or a link to one of them or to
  // nothing), or when no file can be made beside it.
  static std::unique_ptr<OutputFile> Create(const std::string& path, std::string& error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return stream_; }
  // Flushes the data to disk and puts the file in the target's place; false
  // with the reason when any write failed, and the target is untouched.
  bool Commit(std::string& error);

 private:
  OutputFile(std::string target, std::string temporary, std::FILE* stream)
      : target_(std::move(target)), temporary_(std::move(temporary)), stream_(stream) {}

  std::string target_;
  std::string temporary_;
  std::FILE* stream_;
};

}  // namespace vgademo
