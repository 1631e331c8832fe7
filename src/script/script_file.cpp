#include "script/script_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/write_all.h"

namespace {

// What makes a file no script of this form before a line is read as one:
// UTF-16, as some editors save, whose ASCII has a NUL beside every byte,
// and the old line end of CR alone, which leaves the whole file one line
// (one comment, when it starts as a recording does).
std::string FormProblem(std::string_view line, int number) {
  if (number == 1 && line.size() >= 2) {
    const bool byte_order_mark = line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF");
    if (byte_order_mark || (line[0] == '\0') != (line[1] == '\0'))
      return "the script is UTF-16; save it as UTF-8";
  }
  // A CR with more than blanks after it on its line.
  const std::size_t cr = line.find('\r');
  if (cr != std::string_view::npos && line.find_first_not_of("\r \t", cr) != std::string_view::npos)
    return "lines end with CR only; save it with LF or CR LF line ends";
  return {};
}

}  // namespace

ScriptFile::~ScriptFile() {
  if (fd_ >= 0) close(fd_);
  // For a regular file both members hold the same descriptor, which must be closed just once.
  if (copy_fd_ >= 0 && copy_fd_ != fd_) close(copy_fd_);
}

ScriptFile::Read ScriptFile::NextLine(std::string_view& line) {
  long_line_.clear();
  for (;;) {
    if (position_ < length_) {
      const char* begin = buffer_.data() + position_;
      const std::size_t left = length_ - position_;
      const void* found = std::memchr(begin, '\n', left);
      const std::size_t taken =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - begin) : left;
      if (long_line_.size() + taken > limits_.line_bytes) return Read::kLineTooLong;
      position_ += taken + (found ? 1 : 0);
      if (found && long_line_.empty()) {
        ++line_;
        line = std::string_view(begin, taken);
        return Read::kLine;
      }
      long_line_.append(begin, taken);
      if (found) {
        ++line_;
        line = long_line_;
        return Read::kLine;
      }
      continue;
    }
    if (beyond_limit_) return Read::kScriptTooLong;
    if (ended_) return Read::kEnd;
    ssize_t got;
    do got = read(fd_, buffer_.data(), buffer_.size());
    while (got < 0 && errno == EINTR);
    if (got < 0) return Read::kFailed;
    // What a file gives once it has grown, shrunk or been written to is not
    // what was checked.
    if (version_ && !Unchanged()) return Read::kChanged;
    if (got == 0) {
      // The piece after the last line end is a line too, empty or not.
      ended_ = true;
      ++line_;
      line = long_line_;
      return Read::kLine;
    }
    position_ = 0;
    length_ = static_cast<std::size_t>(got);
    if (total_ + length_ > limits_.script_bytes) {
      length_ = limits_.script_bytes - total_;
      beyond_limit_ = true;
    }
    total_ += length_;
    if (copy_fd_ >= 0 && copy_fd_ != fd_ &&
        WriteAll(copy_fd_, std::string_view(buffer_.data(), length_)) != length_) {
      if (errno == 0) errno = ENOSPC;  // nothing taken, and no reason given
      return Read::kFailed;
    }
  }
}

bool ScriptFile::Unchanged() const {
  struct stat now;
  if (fstat(fd_, &now) != 0) return false;
  const struct stat& then = *version_;
  return now.st_size == then.st_size && now.st_mtime == then.st_mtime &&
         now.st_ctime == then.st_ctime
#ifndef _WIN32
         && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec &&
         now.st_ctim.tv_nsec == then.st_ctim.tv_nsec
#endif
      ;
}

bool ScriptFile::Open(const char* path, ScriptReadError& error, const Rule& rule,
                      const ScriptLimits& limits) {
  error = {};
  limits_ = limits;
  rule_ = rule;
  const Rule check = rule;
  fd_ = OpenSystemDescriptor(path, SystemOpen::kRead);
  if (fd_ < 0) return false;
  struct stat info;
  if (fstat(fd_, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    error.problem = "is a directory";
    return false;
  }
  copy_fd_ = fd_;
  if (S_ISREG(info.st_mode)) version_ = info;
  if (!S_ISREG(info.st_mode)) {
    copy_fd_ = OpenUnnamedTemporaryFile();
    if (copy_fd_ < 0) {
      error.problem = std::string("cannot keep a copy of the script: ") + std::strerror(errno);
      return false;
    }
  }
  ScriptParser parser;
  std::vector<ScriptEvent> events;
  for (;;) {
    std::string_view line;
    const Read read = NextLine(line);
    if (read == Read::kEnd) break;
    switch (read) {
      case Read::kFailed:
        return false;
      case Read::kLineTooLong:
        error = {line_ + 1, "a line longer than " + std::to_string(limits_.line_bytes) + " bytes"};
        return false;
      case Read::kScriptTooLong:
        error = {line_ + 1,
                 "the script goes on beyond " + std::to_string(limits_.script_bytes) + " bytes"};
        return false;
      case Read::kChanged:
        error = {line_ + 1, "the script changed while it was read"};
        return false;
      default:
        break;
    }
    if (std::string problem = FormProblem(line, line_); !problem.empty()) {
      error = {line_, std::move(problem)};
      return false;
    }
    ScriptError bad;
    events.clear();
    if (!parser.Line(line, events, bad)) {
      error = {bad.line, "expected " + bad.expected};
      return false;
    }
    if (check)
      for (const ScriptEvent& event : events)
        if (std::string problem = check(event); !problem.empty()) {
          error = {event.line, std::move(problem)};
          return false;
        }
  }
  whole_ = parser.whole();
  // The run reads from the start again, of the file or of its copy.
  if (copy_fd_ != fd_) {
    close(fd_);
    fd_ = copy_fd_;
    struct stat kept;
    if (fstat(fd_, &kept) != 0) return false;
    version_ = kept;
  }
  if (lseek(fd_, 0, SEEK_SET) != 0) return false;
  line_ = 0;
  total_ = position_ = length_ = 0;
  ended_ = beyond_limit_ = false;
  return true;
}

bool ScriptFile::Allowed() {
  if (!rule_) return true;
  for (const ScriptEvent& event : pending_)
    if (!rule_(event).empty()) return false;
  return true;
}

const ScriptEvent* ScriptFile::Peek() {
  while (next_ == pending_.size()) {
    pending_.clear();
    next_ = 0;
    std::string_view line;
    const Read read = fd_ < 0 ? Read::kEnd : NextLine(line);
    ScriptError bad;
    if (read == Read::kLine && parser_.Line(line, pending_, bad) && Allowed()) continue;
    // Changed since it was checked: the run ends before the line that differs.
    if (read != Read::kEnd && changed_line_ == 0)
      changed_line_ = read == Read::kLine ? line_ : line_ + 1;
    pending_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = copy_fd_ = -1;
    if (!appended_) return nullptr;
    pending_.push_back(*appended_);
    appended_.reset();
  }
  return &pending_[next_];
}

// Needs an event from Peek first: a step beyond the end of pending_ would slip past Peek's test
// for equality.
void ScriptFile::Pop() {
  ++next_;
}
