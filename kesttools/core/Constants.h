#pragma once
#include <cstddef>

// Fixed facts of this build; every output name and headline is made from them.
namespace kest {
inline constexpr const char *kPlatformCode = "SNES";
inline constexpr const char *kProductName = "KestSNES";
inline constexpr const char *kLongName = "Nintendo Super NES/Famicom";
inline constexpr const char *kImageWord = "ROMS";
inline constexpr const char *kVersion = "3.23";
inline constexpr const char *kCacheFileName = "KestSNES.db";
inline constexpr const char *kConfigFileName = "KestInfo.cfg";
inline constexpr const char *kRenameFolder = "SNESRen";
inline constexpr const char *kDupesFolder = "SNESDupes";
inline constexpr std::size_t kImageBufferSize = 0x4020000;

// Exit codes of the auditor.
inline constexpr int kExitOk = 0;
inline constexpr int kExitIoError = 1;
inline constexpr int kExitFatal = 2;
} // namespace kest
