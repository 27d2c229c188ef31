/*
 * Holds the list's lines in one vector: Add, Insert and Delete edit it by index, IndexOf scans it
 * with a case-blind comparison in the user's locale, and Text and SetText turn it into one CR LF
 * joined string and back.
 */
#include "platform/StringList.h"

#include <windows.h>

int TStringList::Add(const std::string& line) {
    lines_.push_back(line);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& line) {
    // Indexes out of range are clamped, not refused: Insert(-3, x) puts x first, and Insert(99, x)
    // on a two-line list appends x as index 2.
    if (index < 0) index = 0;
    if (index > Count()) index = Count();
    lines_.insert(lines_.begin() + index, line);
}

void TStringList::Delete(int index) {
    if (index >= 0 && index < Count()) lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(const std::string& text) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = lines_[static_cast<size_t>(i)];
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s.data(),
                           static_cast<int>(s.size()), text.data(),
                           static_cast<int>(text.size())) == CSTR_EQUAL)
            return i;
    }
    return -1;
}

std::string TStringList::Text() const {
    std::string out;
    for (const std::string& s : lines_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    lines_.clear();
    size_t i = 0, start = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(text.substr(start, i - start));
            // A CR followed at once by LF counts as one break, so "a\r\nb" gives two lines, while
            // "a\r\rb" gives three with an empty middle one.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines_.push_back(text.substr(start));
}
