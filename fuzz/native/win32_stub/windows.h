// Empty stand-in for the Windows header, on the include path of the native
// book tests only: their shared test header includes it but declares nothing
// from it. Any real Win32 use still fails to compile.
#pragma once
