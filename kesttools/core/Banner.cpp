/*
 * Returns the one fixed banner line as a string literal.
 */
#include "core/Banner.h"
namespace kest {
const char *BannerText() { return "KestSNES 1.0 - Super Nintendo image auditor"; }
}
