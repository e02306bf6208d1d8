/*
 * Passes the process arguments to run_program and returns its exit status.
 */
#include "app/entry.hpp"

int main(int argc, char** argv) { return brs::run_program(argc, argv); }
