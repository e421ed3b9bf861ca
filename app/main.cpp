// pellworth: the game's executable. See App.h and ARCHITECTURE.md ("The command line").

#include "app/App.h"
#include "app/AppOptions.h"

#include <iostream>

int main(int argc, char** argv) {
    pw::AppOptions options;
    if (auto code = pw::parseOptions(argc, argv, options, std::cout, std::cerr)) return *code;
    pw::App app(std::move(options));
    return app.run();
}
