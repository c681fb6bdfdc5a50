// The build step that writes the printer model's data file: write_model FILE.
#include "model/printer_model.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_model FILE\n");
        return 2;
    }
    if (!writePrinterModel(argv[1])) {
        std::fprintf(stderr, "write_model: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
