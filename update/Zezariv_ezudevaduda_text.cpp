// Tag lines, version comparison, what's-new extraction and redirect addresses (no Win32
// here: builds natively too).
#include "update/Zezariv_ezudevaduda.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "kvutils/Kvutils_mini.h"

namespace {

// Lines are read in pieces of at most 1023 bytes (and a NUL); the file format relies on it.
const int kLineBufferSize = 1024;

}  // namespace

// Only the first opening and the first closing tag are looked at. For example, "<A>1.2</A>" with
// tag "A" gives po=0, start=3 and pc=6, so the value is "1.2". On false, *value is left as it was.
bool KV_TagValueInLine(const std::string& line, const std::string& tag, std::string* value) {
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  const size_t po = line.find(open);
  const size_t pc = line.find(close);
  if (po == std::string::npos || pc == std::string::npos) return false;
  const size_t start = po + open.size();
  // A closing tag that starts before the opening tag ends fails the whole line, and no later
  // closing tag is searched for. So "</A><A>x</A>" yields nothing.
  if (pc <= po || pc < start) return false;
  *value = line.substr(start, pc - start);
  return true;
}

bool KV_ForEachTagLine(const std::string& path,
                       const std::function<bool(const std::string& line)>& visit) {
  // An empty path fails at once, without trying to open anything.
  if (path.empty()) return false;
  // A downloaded copy is held open delete-on-close: it opens only with sharing.
  FILE* file = KV_OpenForReading(path);
  if (file == nullptr) return false;
  char buffer[kLineBufferSize];
  // Each piece keeps its newline. A tag that straddles a 1023-byte boundary is split across two
  // pieces, so neither piece matches it.
  while (std::fgets(buffer, kLineBufferSize, file) != nullptr) {
    if (!visit(buffer)) break;
  }
  std::fclose(file);
  return true;
}

// *value is cleared first and KV_TagValueInLine writes it only on a match, so it stays empty when
// no line matches or the file cannot be opened; both of those cases return false.
bool KV_ReadTagFromFile(std::string path, std::string* value, std::string tag) {
  *value = "";
  bool found = false;
  KV_ForEachTagLine(path, [&](const std::string& line) {
    found = KV_TagValueInLine(line, tag, value);
    // Returning false at the first match stops the walk there, so a later line with the same tag
    // never overwrites the value.
    return !found;
  });
  return found;
}

bool KV_GetRemoteProgramVersion(std::string path, std::string* value) {
  return KV_ReadTagFromFile(path, value, "Program_Version");
}

bool KV_GetRemoteWhatsNewFile(std::string path, std::string* value) {
  return KV_ReadTagFromFile(path, value, "WhatsNewFile");
}

bool KV_GetRemoteOverrideVersionFile(std::string path, std::string* value) {
  return KV_ReadTagFromFile(path, value, "Override_VersionFileRemote");
}

bool KV_GetRemoteOverrideWebPage(std::string path, std::string* value) {
  return KV_ReadTagFromFile(path, value, "Override_WebPage");
}

bool KV_IsWebAddress(const std::string& address) {
  std::string trimmed = address;
  KV_Trim(trimmed);
  return KV_StartsWithNoCase(trimmed, "http://") || KV_StartsWithNoCase(trimmed, "https://");
}

namespace {

// The five parts of an address (RFC 3986 section 3); a part may be absent,
// which is not the same as empty.
struct AddressParts {
  std::wstring scheme, authority, path, query, fragment;
  bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

AddressParts SplitAddress(const std::wstring& address) {
  AddressParts parts;
  size_t at = 0;
  // A scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
  if (!address.empty() && IsAsciiLetter(address[0])) {
    size_t end = 1;
    while (end < address.size() &&
           (IsAsciiLetter(address[end]) || (address[end] >= L'0' && address[end] <= L'9') ||
            address[end] == L'+' || address[end] == L'-' || address[end] == L'.')) {
      ++end;
    }
    if (end < address.size() && address[end] == L':') {
      parts.hasScheme = true;
      parts.scheme = address.substr(0, end);
      at = end + 1;
    }
  }
  // The value of at never exceeds the size, so compare at the very end simply fails rather than
  // throwing.
  if (address.compare(at, 2, L"//") == 0) {
    // A missing delimiter gives npos, which min turns into the end of the address.
    const size_t end = std::min(address.find_first_of(L"/?#", at + 2), address.size());
    parts.hasAuthority = true;
    parts.authority = address.substr(at + 2, end - at - 2);
    at = end;
  }
  const size_t pathEnd = std::min(address.find_first_of(L"?#", at), address.size());
  parts.path = address.substr(at, pathEnd - at);
  at = pathEnd;
  if (at < address.size() && address[at] == L'?') {
    const size_t end = std::min(address.find(L'#', at), address.size());
    parts.hasQuery = true;
    parts.query = address.substr(at + 1, end - at - 1);
    at = end;
  }
  // Whatever is left here can only start with '#', because both the path and the query stop at it.
  if (at < address.size()) {
    parts.hasFragment = true;
    parts.fragment = address.substr(at + 1);
  }
  return parts;
}

// Section 5.2.4.
std::wstring RemoveDotSegments(std::wstring input) {
  std::wstring output;
  while (!input.empty()) {
    if (input.compare(0, 3, L"../") == 0) {
      input.erase(0, 3);
    } else if (input.compare(0, 2, L"./") == 0) {
      input.erase(0, 2);
    } else if (input.compare(0, 3, L"/./") == 0) {
      input.erase(0, 2);
    } else if (input == L"/.") {
      input = L"/";
    } else if (input.compare(0, 4, L"/../") == 0 || input == L"/..") {
      // A bare "/.." (size 3) becomes "/". The last output segment is dropped, or the whole output
      // when it has no '/'.
      input = input.size() == 3 ? L"/" : input.substr(3);
      const size_t slash = output.rfind(L'/');
      output.erase(slash == std::wstring::npos ? 0 : slash);
    } else if (input == L"." || input == L"..") {
      input.clear();
    } else {
      // The first segment, with its leading '/', up to the next '/'.
      const size_t end = std::min(input.find(L'/', input[0] == L'/' ? 1 : 0), input.size());
      output += input.substr(0, end);
      input.erase(0, end);
    }
  }
  return output;
}

}  // namespace

std::wstring KV_ResolveWebAddress(const std::wstring& base, const std::wstring& reference) {
  const AddressParts b = SplitAddress(base);
  const AddressParts r = SplitAddress(reference);
  AddressParts t;
  if (r.hasScheme) {
    t = r;
    t.path = RemoveDotSegments(r.path);
  } else {
    if (r.hasAuthority) {
      t.hasAuthority = true;
      t.authority = r.authority;
      t.path = RemoveDotSegments(r.path);
      t.hasQuery = r.hasQuery;
      t.query = r.query;
    } else {
      // An empty reference path keeps the base path and, unless the reference has its own query,
      // the base query.
      if (r.path.empty()) {
        t.path = b.path;
        t.hasQuery = r.hasQuery || b.hasQuery;
        t.query = r.hasQuery ? r.query : b.query;
      } else {
        if (r.path[0] == L'/') {
          t.path = RemoveDotSegments(r.path);
        } else if (b.hasAuthority && b.path.empty()) {  // section 5.2.3
          t.path = RemoveDotSegments(L"/" + r.path);
        } else {
          // A base path with no '/' contributes nothing to the merge, so only the reference path
          // is kept.
          const size_t slash = b.path.rfind(L'/');
          t.path = RemoveDotSegments(
              (slash == std::wstring::npos ? L"" : b.path.substr(0, slash + 1)) + r.path);
        }
        t.hasQuery = r.hasQuery;
        t.query = r.query;
      }
      t.hasAuthority = b.hasAuthority;
      t.authority = b.authority;
    }
    t.hasScheme = b.hasScheme;
    t.scheme = b.scheme;
  }
  // The fragment always comes from the reference, even when it is absent there.
  t.hasFragment = r.hasFragment;
  t.fragment = r.fragment;
  // Section 5.3.
  std::wstring result;
  if (t.hasScheme) result += t.scheme + L":";
  if (t.hasAuthority) result += L"//" + t.authority;
  result += t.path;
  if (t.hasQuery) result += L"?" + t.query;
  if (t.hasFragment) result += L"#" + t.fragment;
  return result;
}

int KV_CompareVersions(std::string name, std::string installedVersion, std::string remoteVersion,
                       std::string* message) {
  if (remoteVersion.empty()) {
    *message = "Remote version information for " + name + " not found.";
    return -1;
  }
  if (installedVersion.empty()) {
    *message = "Local version information for " + name + " not found.";
    return -1;
  }
  // For example, installed "1.2" against remote "1.10": the first fields are both 1, then 10 > 2,
  // so the result is 1. The comparison is numeric, not textual.
  std::string remoteRest = remoteVersion;
  std::string installedRest = installedVersion;
  for (;;) {
    std::string remoteField;
    std::string installedField;
    KV_SplitFirstField(remoteRest, remoteField, '.');
    KV_SplitFirstField(installedRest, installedField, '.');
    // The loop ends with 0 only once both versions run out of fields together; in that case
    // *message is left untouched.
    if (remoteField.empty() && installedField.empty()) return 0;
    const int r = KV_StrToInt(remoteField.c_str());
    const int l = KV_StrToInt(installedField.c_str());
    // A -1 from KV_StrToInt in either field is taken as a malformed version.
    if (l == -1 || r == -1) {
      *message = "Version information for " + name + " in wrong format.";
      return -1;
    }
    if (r < l) {
      *message = "You have a newer version of " + name + " (v" + installedVersion +
                 ") than what's on the web (v" + remoteVersion + ").";
      return 2;
    }
    if (r > l) {
      *message = "A new version of " + name + " is available (v" + remoteVersion + ").";
      return 1;
    }
  }
}

int KV_ExtractWhatsNewSection(const std::string* text, std::string installed,
                              std::string published, std::string* out) {
  const std::string& t = *text;
  // Each version marker is looked for first as "@x" and then as "@vx", and the first occurrence is
  // used.
  size_t pi = t.find("@" + installed);
  if (pi == std::string::npos) pi = t.find("@v" + installed);
  size_t pp = t.find("@" + published);
  if (pp == std::string::npos) pp = t.find("@v" + published);

  // If either version has no marker, the whole text is returned.
  if (pi == std::string::npos || pp == std::string::npos) {
    *out = t;
  } else if (pp > pi) {
    // Oldest first: everything after the installed version's section.
    const size_t lf = t.find("\n@", pi + 1);
    const size_t cr = t.find("\r@", pi + 1);
    const size_t e = lf < cr ? lf : cr;
    *out = e == std::string::npos ? t : t.substr(e + 1);
  } else {
    // Newest first (or the same marker): everything before the installed one.
    *out = t.substr(0, pi);
  }
  // Empty input text also ends here with -1.
  return out->empty() ? -1 : 1;
}
