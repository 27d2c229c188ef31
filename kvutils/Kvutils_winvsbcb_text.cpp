// Parent folder of a path. No Win32 here.
#include "kvutils/Kvutils_winvsbcb.h"

std::string KV_ParentFolder(const std::string& path) {
  // Position 0 is never a cut point, and a separator in the last position is passed over.
  for (size_t i = path.size(); i-- > 1;) {
    if ((path[i] == '\\' || path[i] == '/') && i + 1 < path.size()) return path.substr(0, i);
  }
  return path;
}
