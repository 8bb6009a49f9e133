#include <iostream>
#include <string_view>

#include "BatchTool.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "quorvel-cli " QUORVEL_VERSION "\n";
        return std::cout.flush() ? 0 : 1;
    }
    return quorvel::cli::Run(argc, argv, std::cout, std::cerr);
}
