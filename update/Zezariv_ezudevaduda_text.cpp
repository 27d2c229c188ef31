// Tag lines, version comparison and what's-new extraction (no Win32 here: builds natively too).
#include "update/Zezariv_ezudevaduda.h"

#include <cstdio>
#include <functional>

#include "kvutils/Kvutils_mini.h"

namespace {

// Lines are read in pieces of at most 1023 bytes (and a NUL); the file format relies on it.
const int kLineBufferSize = 1024;

}  // namespace

bool KV_TagValueInLine(const std::string& line, const std::string& tag, std::string* value) {
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  const size_t po = line.find(open);
  const size_t pc = line.find(close);
  if (po == std::string::npos || pc == std::string::npos) return false;
  const size_t start = po + open.size();
  if (pc <= po || pc < start) return false;
  *value = line.substr(start, pc - start);
  return true;
}

bool KV_ForEachTagLine(const std::string& path,
                       const std::function<bool(const std::string& line)>& visit) {
  if (path.empty()) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[kLineBufferSize];
  while (std::fgets(buffer, kLineBufferSize, file) != nullptr) {
    if (!visit(buffer)) break;
  }
  std::fclose(file);
  return true;
}

bool KV_ReadTagFromFile(std::string path, std::string* value, std::string tag) {
  *value = "";
  bool found = false;
  KV_ForEachTagLine(path, [&](const std::string& line) {
    found = KV_TagValueInLine(line, tag, value);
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
  return KV_StartsWithNoCase(address, "http://") || KV_StartsWithNoCase(address, "https://");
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
  std::string remoteRest = remoteVersion;
  std::string installedRest = installedVersion;
  for (;;) {
    std::string remoteField;
    std::string installedField;
    KV_SplitFirstField(remoteRest, remoteField, '.');
    KV_SplitFirstField(installedRest, installedField, '.');
    if (remoteField.empty() && installedField.empty()) return 0;
    const int r = KV_StrToInt(remoteField.c_str());
    const int l = KV_StrToInt(installedField.c_str());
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
  size_t pi = t.find("@" + installed);
  if (pi == std::string::npos) pi = t.find("@v" + installed);
  size_t pp = t.find("@" + published);
  if (pp == std::string::npos) pp = t.find("@v" + published);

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
  return out->empty() ? -1 : 1;
}
