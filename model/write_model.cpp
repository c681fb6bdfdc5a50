// The build step that writes the printer model's data files: write_model
// PCL5E_FILE [PCLXL_FILE [POSTSCRIPT_FILE]], the PCL 5e file and, when
// named, the PCL XL and PostScript ones.
#include "model/printer_model.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: write_model PCL5E_FILE [PCLXL_FILE [POSTSCRIPT_FILE]]\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        constexpr ModelLanguage kLanguages[] = {ModelLanguage::kPcl5e, ModelLanguage::kPclxl,
                                                ModelLanguage::kPostScript};
        const ModelLanguage language = kLanguages[i - 1];
        if (!writePrinterModel(argv[i], language)) {
            std::fprintf(stderr, "write_model: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
