#pragma once
#include <string>

namespace kest {

// Second walk of a rename run: only "{Kest}" files are dispatched, nothing is counted.
extern bool SecondPassMode;

// Grows the image and work buffers to 0x4020000 bytes each; false when memory is short.
bool ObtainImageBuffers();
void ReleaseImageBuffers();

// Walks one folder ("." is the current folder), handing every image to the pipeline.
// Tests StopRequested before each entry.
void ScanFolder(const std::string &folder);

} // namespace kest
