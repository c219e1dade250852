/*
 * Hands the process arguments to tessel::run and returns its status.
 */
#include "app/startup.h"

int main(int argc, char** argv)
{
    return tessel::run(argc, argv);
}
