/*
 * Defines the program-wide globals declared in Func.h: the program folder path (empty until set)
 * and three flags that all start false.
 */
#include "Func.h"

QString AppDir;
std::atomic<bool> StopFlag{false};
std::atomic<bool> ParamsLoaded{false};
std::atomic<bool> ImageMounted{false};
