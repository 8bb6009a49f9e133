#include <iostream>

#include "BatchTool.h"

int main(int argc, char** argv) { return quorvel::cli::Run(argc, argv, std::cout, std::cerr); }
