// Every process-wide record of the auditor is defined here, in one place.
#include "core/Config.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/Rename.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"

namespace kest {
RunOptions Options;
std::atomic<bool> StopRequested{false};
std::string *MessageCapture = nullptr;
std::string StartFolder = "./";
std::string ExeFolder = "./";
Configuration Config;
KnownImageList KnownList;
std::vector<unsigned char> haveCount;
std::vector<unsigned char> sessionCount;
ImageChecksums Current;
bool SecondPassMode = false;
bool SecondPassRequested = false;
} // namespace kest

namespace kest {
namespace {
// The compiled-in list is in place before main and before any test runs.
struct BuiltinListInit {
    BuiltinListInit()
    {
        UseBuiltinList();
        ClearCounters();
    }
} builtinListInit;
} // namespace
} // namespace kest
