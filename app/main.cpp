/*
 * Hands the command line to run_program and returns its status.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return run_program(argc, argv);
}
