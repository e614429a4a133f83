/*
 * Passes the command line to port_main and returns its result as the exit code.
 */
#include "port/src/startup.h"

int main(int argc, char** argv) {
    return port_main(argc, argv);
}
