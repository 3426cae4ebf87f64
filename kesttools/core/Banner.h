#pragma once
namespace kest {
// First line every run prints.
const char *BannerText();
}
