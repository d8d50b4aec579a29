#include <iostream>
#include <unistd.h>

#include "app/Batch.h"

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunBatch(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
