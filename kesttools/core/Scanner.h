#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kest {

// Second walk of a rename run: only "{Kest}" files are dispatched, nothing is counted.
extern bool SecondPassMode;

// Set while an image that came from an archive is processed; cleared at every dispatch.
extern bool InsideArchive;
// Extension a renamed file keeps: ".zip", ".gz", ".7z", or a plain file's own (lower case).
extern std::string ArchiveExtension;

// Smallest and largest image sizes.
inline constexpr std::size_t kMinImageSize = 3072;
inline constexpr std::size_t kMaxImageSize = 67175424;

// Grows the image and work buffers to 0x4020000 bytes each; false when memory is short.
bool ObtainImageBuffers();
void ReleaseImageBuffers();

// Walks one folder ("." is the current folder), handing every image to the pipeline.
// Tests StopRequested before each entry.
void ScanFolder(const std::string &folder);

// Chooses the reader by the name's ending (case-insensitive).
void DispatchFile(const std::string &name, uint64_t size);

// The per-image pipeline. `crc` is 0 when the bytes are in the image buffer, or the CRC-32
// from an archive directory when the image is counted without unpacking it.
void ProcessImage(std::size_t size, const std::string &name, uint32_t crc);

// The kind of compressed data the bytes start with ("gz", "zip", ...), or nullptr.
const char *CompressionSignature(const uint8_t *bytes, std::size_t size);

} // namespace kest
