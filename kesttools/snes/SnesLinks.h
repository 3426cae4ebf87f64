#pragma once
// What the SNES handling needs from the rest of the auditor: the known-image lookups, the
// identification setting, the convert flag, the message sink and the current checksums.
#include <cstdint>

namespace kest::snes_link {

int FindCrc(uint32_t crc);               // first known entry with this CRC-32, or -1
int FindSha1(const uint32_t sha1[5]);    // known entry with this SHA-1, or -1
bool UseSha1();                          // identification by SHA-1 (else CRC-32)
bool ConvertRun();
void Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
void SetCurrent(uint32_t crc, const uint32_t sha1[5]);
void SetInternalChecksum(uint16_t sum);

} // namespace kest::snes_link
