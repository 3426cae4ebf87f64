/*
 * Hands the arguments after the program name to RunKest and exits with its result.
 */
#include "core/Run.h"

int main(int argc, char **argv)
{
    return kest::RunKest(std::vector<std::string>(argv + 1, argv + argc));
}
