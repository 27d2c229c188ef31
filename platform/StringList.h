#pragma once
// An ordered list of text lines, the value type of memo lines and list items.
#include <string>
#include <vector>

class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : lines_(lines) {}

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string& operator[](int i) const { return lines_[static_cast<size_t>(i)]; }
    std::string& operator[](int i) { return lines_[static_cast<size_t>(i)]; }
    int Add(const std::string& line);
    void Insert(int index, const std::string& line);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    // First index of a line equal to text, compared without regard to case in the user's
    // locale; -1 when none.
    int IndexOf(const std::string& text) const;

    // Each line followed by CR LF ("" for no lines).
    std::string Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(const std::string& text);

    const std::vector<std::string>& Lines() const { return lines_; }
    bool operator==(const TStringList& o) const { return lines_ == o.lines_; }
    bool operator!=(const TStringList& o) const { return lines_ != o.lines_; }

private:
    std::vector<std::string> lines_;
};
