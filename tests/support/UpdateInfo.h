// The update-info file of a test's program folder: installed version 1.0, the web page
// on the loopback address, and the version file at the address given (a loopback
// server's). Header only.
#pragma once

#include <string>

#include "tests/support/WinTestTools.h"

inline bool WriteUpdateInfo(const std::string& folder, const std::string& versionFileUrl) {
  return WriteFileBytes(folder + "Orvane.vmupdate",
                        "<WebPage>http://127.0.0.1/</WebPage>\r\n<Version>1.0</Version>\r\n"
                        "<VersionFileRemote>" + versionFileUrl + "</VersionFileRemote>\r\n");
}
