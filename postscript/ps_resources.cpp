/*
 * Hands out fixed PostScript text from constants; the resource records have static storage, so
 * callers never free them.
 */
#include "postscript/ps_resources.h"

#include "ps_resource_bodies.h"

namespace {

constexpr GPSResource kProcedureSets[] = {
    {"ZQ_Standard_Proc", "1.0", "0", k_standard_proc},
    {"MS_Win35_Proc", "3", "1", k_compat_proc},
};

constexpr GPSResource kErrorHandler{"ZQ_PS_ErrorHandler", "1.0", "0", k_error_handler};

}  // namespace

const GPSResource* psProcedureSet(int index) {
    // The index is tested before the lookup, so -1 or 2 gives null; a third set would need this
    // test widened too.
    return index == 0 || index == 1 ? &kProcedureSets[index] : nullptr;
}

const GPSResource& psErrorHandler() {
    return kErrorHandler;
}

std::string_view psFontProcedures(GPSFontProcedures kind) {
    switch (kind) {
    case GPSFontProcedures::kType3: return k_type3_proc;
    case GPSFontProcedures::kType1: return k_type1_proc;
    default: return k_type42_proc;
    }
}

std::string_view psDataBracket() {
    return k_data_bracket;
}
