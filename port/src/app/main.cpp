/*
 * Passes the arguments on and returns port_main's answer as the exit code.
 */
#include "port/src/app/startup.h"

int main(int argc, char** argv) {
    return port_main(argc, argv);
}
