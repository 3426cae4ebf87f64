#pragma once
#include "snes/SnesImage.h"

namespace kest {

// AnalyseImage, optionally leaving the whole CRC for the caller, who reads the same bytes anyway.
bool AnalyseImageImpl(const uint8_t *bytes, std::size_t size, SnesImageInfo &info, bool computeWholeCrc);

} // namespace kest
