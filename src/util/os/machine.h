/// The program's path and one-line descriptions of the system and the processor, for the log header.
/// Nothing here fails: what the system does not tell gives an empty path or placeholder texts.
#pragma once

#include <optional>

#include "platform/machine.h"
#include "util/base/str.h"

/// The full path of the program's executable file; empty when the system does not tell it.
v3d_CUtilStr v3d_UtilGetModulePath();
/// The directory part of the module path, ending in "/".
v3d_CUtilStr v3d_UtilGetAppDir();
/// As "POSIX: 0=Linux, 6.1, build 0=0x0, '#1 SMP ... x86_64'": the kernel's name, the major and minor
/// release numbers, the third release number in decimal and in hexadecimal, and the kernel's build
/// text with the hardware name.
v3d_CUtilStr v3d_UtilGetOsInfo();
/// As "Intel(R) Xeon(R) CPU @ 2.20GHz (x86_64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz)";
/// empty when the processor listing cannot be read.
v3d_CUtilStr v3d_UtilGetCpuInfo();

/// The two lines from given descriptions.
v3d_CUtilStr v3d_UtilFormatOsInfo(const platform::OsDescription& os);
v3d_CUtilStr v3d_UtilFormatCpuInfo(const std::optional<platform::CpuDescription>& cpu);
