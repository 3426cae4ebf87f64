// Stand-in for the folder walk until the scanner lands: it visits nothing.
#include "core/Scanner.h"

namespace kest {
bool ObtainImageBuffers() { return true; }
void ReleaseImageBuffers() {}
void ScanFolder(const std::string &) {}
} // namespace kest
