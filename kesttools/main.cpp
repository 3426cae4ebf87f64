#include <cstdio>
#include "core/Banner.h"

int main(int, char **)
{
    std::printf("%s\n", kest::BannerText());
    return 0;
}
