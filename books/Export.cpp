// Book export (fortune and single-line layouts) and the statistics text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "books/BookPlatform.h"
#include "books/BookStore.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"

namespace {

// Writes like a text-mode stream of the Windows C run time: every LF goes to
// the file as CR LF.
class TextModeWriter {
 public:
  explicit TextModeWriter(std::FILE* file) : file_(file) {}
  void Write(const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
      // At most one buffer's worth at a time, so a huge line is not copied whole.
      size_t limit = std::min(text.size(), from + kSize);
      const void* found = std::memchr(text.data() + from, '\n', limit - from);
      bool atLf = found != nullptr;
      size_t lf = atLf ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : 0;
      size_t end = atLf ? lf : limit;
      buffer_.append(text, from, end - from);
      if (atLf) buffer_ += "\r\n";
      from = atLf ? lf + 1 : end;
      if (buffer_.size() >= kSize) Flush();
    }
  }
  // True when every byte reached the file.
  bool Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  static constexpr size_t kSize = 256 * 1024;
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace

bool BookStore::ExportQuotes(std::string targetPath, bool multiline, std::string separator) {
  const bool wasLoaded = loaded;
  std::string tempPath;
  std::FILE* file = nullptr;
  bool written = false;
  try {
    if (!wasLoaded) {
      // Read into a store of its own: a book whose file cannot be read now
      // (locked, gone) or only in part has nothing sound to export, and then
      // neither the target nor the book is touched.
      BookStore fresh;
      fresh.path = path;
      if (!fresh.LoadQuoteFile(path.c_str(), true, true) || !fresh.loaded ||
          !fresh.countComplete_) {
        return false;
      }
      TakeReadFrom(fresh);
    }
    // The new file is written beside the target and replaces it only when
    // complete, so a failed export never destroys the old one.
    if (books::CreateTempFileBeside(targetPath, tempPath)) {
      file = std::fopen(tempPath.c_str(), "wb");
    }
    if (file != nullptr) {
      TextModeWriter writer(file);
      for (int index = 0; index < quoteCount; ++index) {
        std::string quote = GetQuote(index);
        if (multiline) {
          KV_ReplaceAll(quote, "\\r\\n", "\n", true);
          KV_ReplaceAll(quote, "\\r", "\n", true);
          KV_ReplaceAll(quote, "\\n", "\n", true);
        } else {
          KV_ReplaceAll(quote, "\r\n", "\\n", true);
          KV_ReplaceAll(quote, "\r", "\\n", true);
          KV_ReplaceAll(quote, "\n", "\\n", true);
        }
        writer.Write(quote);
        writer.Write(separator);
      }
      written = writer.Flush() && std::fflush(file) == 0 && !std::ferror(file);
    }
  } catch (const std::exception&) {
    written = false;
  }
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (written) written = books::ReplaceFileWith(tempPath, targetPath);
  if (!written && !tempPath.empty()) KV_RemoveFile(tempPath.c_str());
  if (!wasLoaded) UnloadQuotes();
  return written;
}

std::string BookStore::GetStatsText() {
  std::string size = KV_FileSizeText(path);
  std::string text;
  if (!loaded) {
    if (quoteCount == -1) LoadQuoteFile(path.c_str(), false, true);
  }
  if (!loaded && (quoteCount < 1 || !countComplete_)) {
    text = "(" + size + ")";
  } else {
    text = "(" + KV_LongToStr(quoteCount) + " entries; " + size + ")";
  }
  text += loaded ? " - cached" : " - on disk";
  return text;
}
